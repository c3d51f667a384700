#include "tui/platform/CursesKeys.h"

#include <curses.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <cstdlib>

#include "tui/Keys.h"

namespace tui {

namespace {

struct KeyMap {
    int curses;
    ushort code;
    ushort state = 0;
};
// Besides the PC's keys, the names terminal descriptions give the same keys: vt220's Find and
// Select (where PuTTY and vt220 keyboards have Home and End), the keypad's corners and the
// shifted keys.
constexpr std::array<KeyMap, 30> cursorKeys = {{
    {KEY_UP, kbUp},
    {KEY_DOWN, kbDown},
    {KEY_LEFT, kbLeft},
    {KEY_RIGHT, kbRight},
    {KEY_HOME, kbHome},
    {KEY_END, kbEnd},
    {KEY_PPAGE, kbPgUp},
    {KEY_NPAGE, kbPgDn},
    {KEY_IC, kbIns},
    {KEY_DC, kbDel},
    {KEY_BACKSPACE, kbBack},
    {KEY_ENTER, kbEnter},
    {KEY_BTAB, kbShiftTab},
    {KEY_B2, kbNoKey},
    {KEY_FIND, kbHome},
    {KEY_SELECT, kbEnd},
    {KEY_A1, kbHome},
    {KEY_A3, kbPgUp},
    {KEY_C1, kbEnd},
    {KEY_C3, kbPgDn},
    {KEY_SHOME, kbHome, kbShift},
    {KEY_SEND, kbEnd, kbShift},
    {KEY_SLEFT, kbLeft, kbShift},
    {KEY_SRIGHT, kbRight, kbShift},
    {KEY_SR, kbUp, kbShift},
    {KEY_SF, kbDown, kbShift},
    {KEY_SPREVIOUS, kbPgUp, kbShift},
    {KEY_SNEXT, kbPgDn, kbShift},
    {KEY_SDC, kbDel, kbShift},
    {KEY_SIC, kbIns, kbShift},
}};

// Scan codes of F1..F12, and the bases of Shift, Ctrl and Alt with F1..F10.
constexpr std::array<uchar, 12> fScan = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                         0x41, 0x42, 0x43, 0x44, 0x85, 0x86};
constexpr uchar shiftFBase = 0x54;
constexpr uchar ctrlFBase = 0x5E;
constexpr uchar altFBase = 0x68;
constexpr char32_t kEsc = 27;

ushort functionKey(int n) {
    // ncurses numbers Shift+Fn as F(12 + n), Ctrl+Fn as F(24 + n), Alt+Fn as F(48 + n).
    if (n >= 1 && n <= 12) return static_cast<ushort>(fScan[static_cast<std::size_t>(n - 1)] << 8);
    // The scan code goes into the high byte. Shift+F3 arrives as n = 15 and gives (0x54 + 2) << 8
    // = 0x5600; numbers in the gaps, such as 23, give kbNoKey.
    if (n >= 13 && n <= 22) return static_cast<ushort>((shiftFBase + n - 13) << 8);
    if (n >= 25 && n <= 34) return static_cast<ushort>((ctrlFBase + n - 25) << 8);
    if (n >= 49 && n <= 58) return static_cast<ushort>((altFBase + n - 49) << 8);
    return kbNoKey;
}

std::optional<TEvent> keyCodeEvent(std::uint32_t value) {
    for (const KeyMap& k : cursorKeys) {
        if (value == static_cast<std::uint32_t>(k.curses)) {
            if (k.code == kbNoKey) return std::nullopt;
            return TEvent::key(k.code, 0, k.state);
        }
    }
    if (value >= static_cast<std::uint32_t>(KEY_F0) &&
        value <= static_cast<std::uint32_t>(KEY_F(63))) {
        const ushort code = functionKey(static_cast<int>(value) - KEY_F0);
        if (code == kbNoKey) return std::nullopt;
        return TEvent::key(code);
    }
    return std::nullopt;
}

// Esc followed by next: Alt with a letter, digit or function key, or Esc when the pair means
// nothing more.
TEvent altEvent(CursesKey next) {
    if (next.keyCode) {
        if (next.value >= static_cast<std::uint32_t>(KEY_F(1)) &&
            next.value <= static_cast<std::uint32_t>(KEY_F(10))) {
            const auto n = static_cast<int>(next.value) - KEY_F(1);
            // Esc and then F3 gives (0x68 + 2) << 8 = 0x6A00, the same code as Alt+F3 sent as one
            // key.
            return TEvent::key(static_cast<ushort>((altFBase + n) << 8), 0, kbAltShift);
        }
        return TEvent::key(kbEsc);
    }
    const auto a = static_cast<char32_t>(next.value);
    if (a < 0x80) {
        const ushort code = getAltCode(static_cast<char>(a));
        if (code != 0) {
            TEvent e = TEvent::key(code, 0, kbAltShift);
            e.keyDown.ch = 0;
            return e;
        }
        if (a == kEsc) return TEvent::key(kbEsc);
    }
    // Alt with a Cyrillic letter gives the code of its key, as Alt with the Latin letter.
    return TEvent::key(cyrillicAltCode(a), a, kbAltShift);
}

// Escape sequences. xterm's modifier parameter is 1 plus the sum of Shift 1, Alt 2, Ctrl 4 and
// Meta 8.
constexpr int kShift = 1;
constexpr int kAlt = 2 | 8;
constexpr int kCtrl = 4;

// The key with its modifiers, as the PC keyboard gives it: Shift, Ctrl and Alt with F1..F10 and
// Ctrl with the cursor keys have codes of their own; otherwise the shift state says it.
TEvent modified(ushort code, int mods) {
    const int scan = code >> 8;
    if ((code & 0xFF) == 0 && scan >= fScan[0] && scan <= fScan[9] && mods != 0) {
        const int n = scan - fScan[0];
        if (mods & kAlt)
            return TEvent::key(static_cast<ushort>((altFBase + n) << 8), 0, kbAltShift);
        if (mods & kCtrl) return TEvent::key(static_cast<ushort>((ctrlFBase + n) << 8));
        return TEvent::key(static_cast<ushort>((shiftFBase + n) << 8));
    }
    ushort state = 0;
    if (mods & kCtrl) {
        switch (code) {
            case kbLeft: code = kbCtrlLeft; break;
            case kbRight: code = kbCtrlRight; break;
            case kbHome: code = kbCtrlHome; break;
            case kbEnd: code = kbCtrlEnd; break;
            case kbPgUp: code = kbCtrlPgUp; break;
            case kbPgDn: code = kbCtrlPgDn; break;
            default: state |= kbCtrlShift; break;
        }
    }
    if (mods & kShift) state |= kbShift;
    if (mods & kAlt) state |= kbAltShift;
    return TEvent::key(code, 0, state);
}

ushort fKey(int n) {
    return static_cast<ushort>(fScan[static_cast<std::size_t>(n - 1)] << 8);
}

// "ESC [ n ~" (vt220, xterm, PuTTY, rxvt, the Linux console).
ushort tildeKey(int n) {
    switch (n) {
        case 1:
        case 7: return kbHome;  // 1: vt220's Find, PuTTY's and the Linux console's Home; 7: rxvt
        case 2: return kbIns;
        case 3: return kbDel;
        case 4:
        case 8: return kbEnd;  // 4: vt220's Select, PuTTY's End; 8: rxvt
        case 5: return kbPgUp;
        case 6: return kbPgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return fKey(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return fKey(n - 11);
        case 23:
        case 24: return static_cast<ushort>(fScan[static_cast<std::size_t>(n - 13)] << 8);
        default: return kbNoKey;
    }
}

// The final letter of "ESC [ ... x" and "ESC O ... x" for the cursor and function keys.
ushort letterKey(char32_t c) {
    switch (c) {
        case U'A': return kbUp;
        case U'B': return kbDown;
        case U'C': return kbRight;
        case U'D': return kbLeft;
        case U'H': return kbHome;
        case U'F': return kbEnd;
        case U'P': return fKey(1);
        case U'Q': return fKey(2);
        case U'R': return fKey(3);
        case U'S': return fKey(4);
        default: return kbNoKey;
    }
}

// rxvt's lower-case arrows: Shift after "[", Ctrl after "O".
ushort rxvtArrow(char32_t c) {
    switch (c) {
        case U'a': return kbUp;
        case U'b': return kbDown;
        case U'c': return kbRight;
        case U'd': return kbLeft;
        default: return kbNoKey;
    }
}

// The keypad in application mode ("ESC O p" is 0): the characters its keys carry.
char32_t keypadChar(char32_t c) {
    if (c >= U'p' && c <= U'y') return U'0' + (c - U'p');
    switch (c) {
        case U'j': return U'*';
        case U'k': return U'+';
        case U'l': return U',';
        case U'm': return U'-';
        case U'n': return U'.';
        case U'o': return U'/';
        case U'X': return U'=';
        default: return 0;
    }
}

bool isParameter(char32_t c) {
    return c >= 0x30 && c <= 0x3F;
}
bool isIntermediate(char32_t c) {
    return c >= 0x20 && c <= 0x2F;
}
bool isFinal(char32_t c) {
    return c >= 0x40 && c <= 0x7E;
}

bool isChar(const CursesKey& k, char32_t c) {
    return !k.keyCode && k.value == c;
}

// How many keys of pending, from index at (the "[" or "O" after an Esc), the sequence takes;
// with done false when it has not ended within what is there.
struct SequenceEnd {
    std::size_t length = 0;
    bool done = false;
};

SequenceEnd sequenceEnd(const PendingKeys& pending, std::size_t at) {
    const bool csi = isChar(pending[at], U'[');
    std::size_t i = at + 1;
    // The Linux console's F1..F5: "ESC [ [ A" to "ESC [ [ E".
    if (csi && i < pending.size() && isChar(pending[i], U'[')) {
        ++i;
        if (i < pending.size() && !pending[i].keyCode) return {i + 1 - at, true};
        return {i - at, false};
    }
    for (; i < pending.size(); ++i) {
        const CursesKey& k = pending[i];
        if (k.keyCode) return {i - at, true};  // cut short by a key curses knew: what came is all
        const auto c = static_cast<char32_t>(k.value);
        // rxvt ends Shift's sequences with "$", an intermediate byte elsewhere.
        if (csi && c == U'$') return {i + 1 - at, true};
        if (isFinal(c)) return {i + 1 - at, true};
        if (!isParameter(c) && !(csi && isIntermediate(c))) return {i - at, true};
    }
    return {i - at, false};
}

bool beginsSequence(const PendingKeys& pending, std::size_t at) {
    return at < pending.size() && (isChar(pending[at], U'[') || isChar(pending[at], U'O'));
}

// The parameters of a sequence: numbers separated by ";", none given as -1. False when the text
// holds anything else (a private marker such as "?" or "<", which the terminal sends in reports,
// never for a key).
bool parameters(std::u32string_view text, std::array<int, 2>& p) {
    p = {-1, -1};
    std::size_t n = 0;
    for (const char32_t c : text) {
        if (c == U';') {
            if (++n >= p.size()) return false;
            continue;
        }
        if (c < U'0' || c > U'9') return false;
        int& v = p[n];
        v = (v < 0 ? 0 : v) * 10 + static_cast<int>(c - U'0');
        if (v > 9999) return false;
    }
    return true;
}

}  // namespace

std::optional<TEvent> DecodeEscapeSequence(std::u32string_view seq) {
    if (seq.size() < 2) return std::nullopt;
    const char32_t intro = seq[0];
    const char32_t last = seq.back();
    // The Linux console's F1..F5.
    if (intro == U'[' && seq.size() == 3 && seq[1] == U'[') {
        if (seq[2] >= U'A' && seq[2] <= U'E')
            return TEvent::key(fKey(static_cast<int>(seq[2] - U'A') + 1));
        return std::nullopt;
    }
    std::array<int, 2> p{};
    if (!parameters(seq.substr(1, seq.size() - 2), p)) return std::nullopt;
    // The modifier: xterm's second parameter, or the only one of "ESC O 5 P".
    int modifier = p[1];
    if (intro == U'O' && p[1] < 0) modifier = p[0];
    const int mods = modifier > 1 ? modifier - 1 : 0;
    const auto plain = [](ushort code, int with) -> std::optional<TEvent> {
        if (code == kbNoKey) return std::nullopt;
        return modified(code, with);
    };
    const auto key = [&](ushort code) { return plain(code, mods); };
    if (intro == U'[') {
        switch (last) {
            case U'~': return key(tildeKey(p[0]));
            // rxvt: "$" Shift, "^" Ctrl, "@" both.
            case U'$': return p[1] < 0 ? plain(tildeKey(p[0]), kShift) : std::nullopt;
            case U'^': return p[1] < 0 ? plain(tildeKey(p[0]), kCtrl) : std::nullopt;
            case U'@': return p[1] < 0 ? plain(tildeKey(p[0]), kCtrl | kShift) : std::nullopt;
            case U'Z': return TEvent::key(kbShiftTab);
            default: break;
        }
        if (p[0] > 1) return std::nullopt;  // "ESC [ 2 A" moves a cursor; no key sends it
        if (const ushort a = rxvtArrow(last); a != kbNoKey && seq.size() == 2)
            return modified(a, kShift);
        return key(letterKey(last));
    }
    if (intro == U'O') {
        if (seq.size() == 2) {
            if (last == U'M') return TEvent::key(kbEnter);
            if (const ushort a = rxvtArrow(last); a != kbNoKey) return modified(a, kCtrl);
            if (const char32_t c = keypadChar(last); c != 0) return TranslateCursesKey({false, c});
        }
        return key(letterKey(last));
    }
    return std::nullopt;
}

std::u32string KeypadSequence(std::string_view bound) {
    // "ESC O p" to "ESC O y" and the keypad's signs, as DEC's application keypad sends them.
    if (bound.size() != 3 || bound[0] != '\033' || bound[1] != 'O') return {};
    const auto c = static_cast<char32_t>(static_cast<unsigned char>(bound[2]));
    if (keypadChar(c) == 0) return {};
    return {U'O', c};
}

std::u32string ExtendedKeySequence(std::string_view name) {
    struct Named {
        std::string_view name;
        std::u32string_view head;  // up to the modifier
        char32_t final;
    };
    static constexpr Named kNamed[] = {
        {"kUP", U"[1;", U'A'},  {"kDN", U"[1;", U'B'},  {"kRIT", U"[1;", U'C'},
        {"kLFT", U"[1;", U'D'}, {"kHOM", U"[1;", U'H'}, {"kEND", U"[1;", U'F'},
        {"kIC", U"[2;", U'~'},  {"kDC", U"[3;", U'~'},  {"kPRV", U"[5;", U'~'},
        {"kNXT", U"[6;", U'~'},
    };
    if (name.substr(0, 4) == "kcbt") return U"[Z";  // the Linux console's second Shift+Tab
    for (const Named& n : kNamed) {
        if (name.substr(0, n.name.size()) != n.name) continue;
        const std::string_view rest = name.substr(n.name.size());
        char32_t modifier = U'2';  // "kUP" alone is Shift+Up
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '8') {
            modifier = static_cast<char32_t>(rest[0]);
        } else if (!rest.empty()) {
            continue;
        }
        std::u32string seq(n.head);
        seq += modifier;
        seq += n.final;
        return seq;
    }
    return {};
}

bool EscapeSequenceUnfinished(const PendingKeys& pending) {
    if (pending.empty() || !IsEscPrefix(pending[0])) return false;
    std::size_t at = 1;
    if (at < pending.size() && IsEscPrefix(pending[at])) ++at;  // Alt with a cursor key
    if (at >= pending.size()) return false;
    return beginsSequence(pending, at) && !sequenceEnd(pending, at).done;
}

std::optional<TEvent> TakeKey(PendingKeys& pending) {
    const CursesKey first = pending.front();
    pending.pop_front();
    if (!IsEscPrefix(first)) return TranslateCursesKey(first);
    if (pending.empty()) return TEvent::key(kbEsc);
    // Esc Esc and a sequence: Alt with the sequence's key, as some terminals send it.
    std::size_t at = 0;
    if (IsEscPrefix(pending[0]) && beginsSequence(pending, 1) && pending.size() > 2) at = 1;
    if (beginsSequence(pending, at) && pending.size() > at + 1) {
        const SequenceEnd end = sequenceEnd(pending, at);
        std::u32string seq;
        for (std::size_t i = at; i < at + end.length; ++i)
            seq += static_cast<char32_t>(pending[i].value);
        pending.erase(pending.begin(),
                      pending.begin() + static_cast<std::ptrdiff_t>(at + end.length));
        std::optional<TEvent> e = DecodeEscapeSequence(seq);
        if (e && at == 1) e->keyDown.controlKeyState |= kbAltShift;
        return e;
    }
    // Esc with one key: Alt with it. A cursor key curses knew is its own key after an Esc alone.
    const CursesKey next = pending.front();
    if (next.keyCode && !(next.value >= static_cast<std::uint32_t>(KEY_F(1)) &&
                          next.value <= static_cast<std::uint32_t>(KEY_F(10)))) {
        return TEvent::key(kbEsc);
    }
    pending.pop_front();
    return TranslateCursesKey(first, next);
}

bool IsEscPrefix(CursesKey key) {
    return !key.keyCode && key.value == kEsc;
}

std::optional<TEvent> TranslateCursesKey(CursesKey key, std::optional<CursesKey> next) {
    if (key.keyCode) return keyCodeEvent(key.value);
    const auto c = static_cast<char32_t>(key.value);
    if (c == kEsc) return next ? altEvent(*next) : TEvent::key(kbEsc);
    // Tab, Enter and Backspace share values with Ctrl+I, Ctrl+J, Ctrl+M and Ctrl+H, so they must
    // be taken before the Ctrl letters below.
    switch (c) {
        case 9: return TEvent::key(kbTab);
        case 10:
        case 13: return TEvent::key(kbEnter);
        case 8:
        case 127: return TEvent::key(kbBack);
        case 0: return std::nullopt;
        default: break;
    }
    if (c < 0x20) {
        // The value counts from Ctrl+A as 1, so 3 gives 'a' + 2 = 'c'. The key code joins that
        // letter's scan code with the value itself.
        const char letter = static_cast<char>('a' + c - 1);
        TEvent e = TEvent::key(static_cast<ushort>((scanCodeOf(letter) << 8) | c), 0, kbCtrlShift);
        e.keyDown.ch = 0;
        return e;
    }
    if (c < 0x80) return TEvent::key(keyCodeOf(static_cast<char>(c)), c);
    // Beyond ASCII the key code is 0, and the event is told apart only by its character.
    return TEvent::key(0, c);
}

namespace {

// The longest wait for the rest of an escape sequence that came in pieces (over a slow link).
constexpr auto kSequenceWait = std::chrono::milliseconds(50);
// Keys kept ahead at most: a longer run of waiting input is read as events are taken.
constexpr std::size_t kPendingMax = 64;

}  // namespace

bool CursesKeyReader::readOne() {
    wint_t wch = 0;
    const int r = wget_wch(stdscr, &wch);
    if (r == ERR) return false;
    const CursesKey key{r == KEY_CODE_YES, static_cast<std::uint32_t>(wch)};
    if (key.keyCode) {
        // A key of the keypad in application mode that the description names as another key
        // (vt100's and PuTTY's name its 8 F10 and its 1 a corner): the keypad's own character.
        // Only a key code bound to that one sequence is read so; curses cannot say which of
        // several it got.
        char* first = keybound(static_cast<int>(wch), 0);
        char* second = first != nullptr ? keybound(static_cast<int>(wch), 1) : nullptr;
        const std::u32string seq =
            first != nullptr && second == nullptr ? KeypadSequence(first) : std::u32string();
        std::free(first);
        std::free(second);
        if (!seq.empty()) {
            pending_.push_back({false, kEsc});
            for (const char32_t c : seq) pending_.push_back({false, static_cast<std::uint32_t>(c)});
            return true;
        }
    }
    if (key.keyCode && wch > KEY_MAX) {
        // A key of the terminal's description beyond curses' fixed codes: its sequence.
        const char* name = keyname(static_cast<int>(wch));
        const std::u32string seq = ExtendedKeySequence(name != nullptr ? name : "");
        if (!seq.empty()) {
            pending_.push_back({false, kEsc});
            for (const char32_t c : seq) pending_.push_back({false, static_cast<std::uint32_t>(c)});
            return true;
        }
    }
    pending_.push_back(key);
    return true;
}

void CursesKeyReader::readWaiting() {
    while (pending_.size() < kPendingMax && readOne()) {
    }
}

CursesKeyReader::Got CursesKeyReader::read(TEvent& event) {
    if (pending_.empty() && !readOne()) return Got::Nothing;
    const CursesKey front = pending_.front();
    if (front.keyCode && front.value == static_cast<std::uint32_t>(KEY_RESIZE)) {
        pending_.pop_front();
        return Got::Resize;
    }
    if (front.keyCode && front.value == static_cast<std::uint32_t>(KEY_MOUSE)) {
        pending_.pop_front();
        return Got::Mouse;
    }
    if (IsEscPrefix(front)) {
        readWaiting();
        const auto until = std::chrono::steady_clock::now() + kSequenceWait;
        while (EscapeSequenceUnfinished(pending_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) break;
            struct pollfd p = {input_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0 || (p.revents & ~POLLIN) != 0) break;
            const std::size_t before = pending_.size();
            readWaiting();
            if (pending_.size() == before) break;  // readable, but curses gives nothing: ended
        }
    }
    const std::optional<TEvent> e = TakeKey(pending_);
    if (!e) return Got::Skipped;
    event = *e;
    return Got::Event;
}

}  // namespace tui
