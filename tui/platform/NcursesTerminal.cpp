// The terminal layer on ncursesw: the only code that talks to the terminal. It shows the cells
// with the terminal's colours and reads keys and the mouse.

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "tui/EventQueue.h"
#include "tui/Keys.h"
#include "tui/Terminal.h"
#include "tui/platform/CursesKeys.h"
#include "tui/platform/EndSignals.h"
#include "tui/platform/TerminalCheck.h"

namespace tui {

namespace {

// PC colour numbers (blue = 1, red = 4) to curses colour numbers (red = 1, blue = 4).
constexpr std::array<short, 8> pcToCurses = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Glyphs shown for the control characters 0 to 31 (the PC's character set has pictures there).
constexpr std::array<char32_t, 32> controlGlyphs = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};

class NcursesTerminal final : public TTerminal {
public:
    bool start() override;
    void stop() override;
    TPoint size() const override;
    void flush(const std::vector<TScreenCell>& cells, int width, int height, TPoint cursor,
               bool cursorVisible) override;
    bool poll(TEvent& event) override;
    void wait(int milliseconds) override;
    bool resized() override {
        const bool r = resized_;
        resized_ = false;
        return r;
    }
    bool inputEnded() const override {
        return screen_ != nullptr && (inputEnded_ || EndSignals::Caught() != 0);
    }
    bool hasMouse() const override { return mouse_; }
    uchar mouseButtons() const override { return buttons_; }
    ushort startupMode() const override { return colors_ ? smCO80 : smMono; }
    std::string startFailure() const override { return failure_; }

private:
    bool mouseEvent(TEvent& event);
    attr_t cursesAttr(uchar attr, short& pair);
    static wchar_t shown(char32_t c);
    // Cursor addressing, and reverse video or standout for the focused and selected items.
    std::string farewell() const;

    SCREEN* screen_ = nullptr;
    std::string failure_;
    std::optional<EndSignals> signals_;
    bool colors_ = false;
    bool bright_ = false;  // 16 colours
    bool mouse_ = false;
    bool resized_ = false;
    bool inputEnded_ = false;
    uchar buttons_ = 0;
    std::map<int, short> pairs_;
    short nextPair_ = 1;
    std::vector<TScreenCell> last_;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    std::deque<TEvent> queued_;
    CursesKeyReader keys_{STDIN_FILENO};
    std::chrono::steady_clock::time_point lastPress_;
    TPoint lastPressAt_{-1, -1};
};

namespace {

// The locale the environment names for the character set, with the variable that names it.
std::string NamedLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0) return std::string(value) + " (" + name + ")";
    }
    return "C";
}

}  // namespace

bool NcursesTerminal::start() {
    if (screen_ != nullptr) return true;
    failure_.clear();
    // The locale's character set is the one the terminal is written in. The windows' frames and
    // texts are box-drawing characters, arrows and Cyrillic, written in UTF-8: another character
    // set would show them as garbage.
    // A locale named but not installed leaves the C locale: naming its character set would tell
    // the operator who asked for ru_RU.UTF-8 to ask for ru_RU.UTF-8. Only the character set's
    // own category must be there; another one missing (LC_TIME) fails the whole call alone.
    if (std::setlocale(LC_ALL, "") == nullptr && std::setlocale(LC_CTYPE, "") == nullptr) {
        failure_ = "the locale " + NamedLocale() +
                   " is not installed (locale -a lists the installed ones; set LANG, or LC_ALL, "
                   "to a UTF-8 one such as C.UTF-8)";
        return false;
    }
    if (const char* codeset = nl_langinfo(CODESET); std::strcmp(codeset, "UTF-8") != 0) {
        failure_ = "the locale's character set is " + std::string(codeset) +
                   ", not UTF-8 (set LANG, or LC_ALL, to a UTF-8 locale such as C.UTF-8 or "
                   "ru_RU.UTF-8)";
        return false;
    }
    // The terminal's description, looked at before anything is written to the terminal: one
    // that cannot place the cursor (dumb) or show a selection (vt52) would get a blank screen or
    // garbage.
    if (const std::string why = UnusableTerminal(); !why.empty()) {
        failure_ = why;
        return false;
    }
    // Caught before curses changes the terminal's modes, so that these are the ones put back.
    signals_.emplace(STDOUT_FILENO);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        signals_.reset();
        failure_ = "is TERM set to a known terminal?";
        return false;
    }
    set_term(screen_);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    colors_ = has_colors();
    if (colors_) {
        start_color();
        bright_ = COLORS >= 16;
    }
    mmask_t old = 0;
    const mmask_t mask = mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED |
                                       BUTTON3_RELEASED | REPORT_MOUSE_POSITION,
                                   &old);
    mouseinterval(0);
    mouse_ = mask != 0;
    pairs_.clear();
    nextPair_ = 1;
    last_.clear();
    lastWidth_ = lastHeight_ = 0;
    inputEnded_ = false;
    keys_.clear();
    EndSignals::SetFarewell(farewell());
    return true;
}

namespace {

// The terminal's string for a capability, or nullptr when it has none.
const char* textCapability(const char* cap) {
    const char* s = tigetstr(cap);
    // nullptr: the terminal lacks it; (char*)-1: not a text capability.
    const auto* notText = reinterpret_cast<const char*>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::intptr_t>(-1));
    return s != nullptr && s != notText && *s != 0 ? s : nullptr;
}

}  // namespace

std::string NcursesTerminal::farewell() const {
    std::string bytes;
    if (mouse_ && tigetstr("kmous") != nullptr)
        bytes += "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
    for (const char* cap : {"sgr0", "rmkx", "cnorm", "rmcup"}) {
        if (const char* s = textCapability(cap)) bytes += s;
    }
    return bytes;
}

void NcursesTerminal::stop() {
    if (screen_ == nullptr) return;
    curs_set(1);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    signals_.reset();
}

TPoint NcursesTerminal::size() const {
    if (screen_ == nullptr) return {80, 25};
    return {getmaxx(stdscr), getmaxy(stdscr)};
}

attr_t NcursesTerminal::cursesAttr(uchar attr, short& pair) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x0F;
    attr_t a = A_NORMAL;
    if (!colors_) {
        // Monochrome terminal: light backgrounds show reversed, bright foregrounds bold.
        if ((bg & 0x07) >= 0x07 || (bg != 0 && (fg & 0x07) == 0)) a |= A_REVERSE;
        if (fg & 0x08) a |= A_BOLD;
        if (fg == 0x01) a |= A_UNDERLINE;
        pair = 0;
        return a;
    }
    short cfg = pcToCurses[static_cast<std::size_t>(fg & 7)];
    short cbg = pcToCurses[static_cast<std::size_t>(bg & 7)];
    if (fg & 8) {
        if (bright_)
            cfg = static_cast<short>(cfg + 8);
        else
            a |= A_BOLD;
    }
    if ((bg & 8) && bright_) cbg = static_cast<short>(cbg + 8);
    const int key = cfg * 256 + cbg;
    const auto it = pairs_.find(key);
    if (it != pairs_.end()) {
        pair = it->second;
    } else if (nextPair_ < COLOR_PAIRS && nextPair_ < 32767) {
        init_pair(nextPair_, cfg, cbg);
        pair = nextPair_;
        pairs_[key] = nextPair_++;
    } else {
        pair = 0;
    }
    return a;
}

wchar_t NcursesTerminal::shown(char32_t c) {
    if (c < 0x20) return static_cast<wchar_t>(controlGlyphs[c]);
    if (c == 0x7F) return L'⌂';
    if ((c >= 0x80 && c < 0xA0) || c > 0x10FFFF) return L'?';
    return static_cast<wchar_t>(c);
}

void NcursesTerminal::flush(const std::vector<TScreenCell>& cells, int width, int height,
                            TPoint cursor, bool cursorVisible) {
    if (screen_ == nullptr) return;
    const int w = std::min(width, getmaxx(stdscr));
    const int h = std::min(height, getmaxy(stdscr));
    if (width != lastWidth_ || height != lastHeight_) {
        last_.assign(cells.size(), TScreenCell{0xFFFFFFFF, 0});
        lastWidth_ = width;
        lastHeight_ = height;
        // The whole screen is written again, from a blank one: the bottom right cell, which is
        // never written, would otherwise keep what stood there before the size changed.
        werase(stdscr);
        clearok(stdscr, TRUE);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The bottom right cell is left alone: writing it scrolls some terminals.
            if (y == h - 1 && x == w - 1) continue;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x);
            if (i >= cells.size() || cells[i] == last_[i]) continue;
            last_[i] = cells[i];
            short pair = 0;
            const attr_t a = cursesAttr(cells[i].attr, pair);
            const wchar_t wc[2] = {shown(cells[i].ch), 0};
            cchar_t cc;
            setcchar(&cc, wc, a, pair, nullptr);
            mvadd_wch(y, x, &cc);
        }
    }
    if (cursorVisible && cursor.x >= 0 && cursor.y >= 0 && cursor.x < w && cursor.y < h) {
        move(cursor.y, cursor.x);
        curs_set(1);
    } else {
        curs_set(0);
    }
    refresh();
}

bool NcursesTerminal::mouseEvent(TEvent& event) {
    MEVENT m;
    if (getmouse(&m) != OK) return false;
    event.mouse.where = {m.x, m.y};
    event.mouse.controlKeyState = 0;
    event.mouse.eventFlags = 0;
    if (m.bstate & (BUTTON1_PRESSED | BUTTON3_PRESSED)) {
        event.what = evMouseDown;
        buttons_ = (m.bstate & BUTTON1_PRESSED) ? mbLeftButton : mbRightButton;
        const auto now = std::chrono::steady_clock::now();
        if (event.mouse.where == lastPressAt_ &&
            now - lastPress_ < std::chrono::milliseconds(400)) {
            event.mouse.eventFlags = meDoubleClick;
            lastPressAt_ = {-1, -1};
        } else {
            lastPressAt_ = event.mouse.where;
            lastPress_ = now;
        }
    } else if (m.bstate & (BUTTON1_RELEASED | BUTTON3_RELEASED)) {
        event.what = evMouseUp;
        buttons_ = 0;
    } else if (m.bstate & REPORT_MOUSE_POSITION) {
        event.what = evMouseMove;
        event.mouse.eventFlags = meMouseMoved;
    } else {
        return false;
    }
    event.mouse.buttons = buttons_;
    return true;
}

bool NcursesTerminal::poll(TEvent& event) {
    if (screen_ == nullptr) return false;
    if (!queued_.empty()) {
        event = queued_.front();
        queued_.pop_front();
        return true;
    }
    // Input that is not an event (a resize, an unknown key, a sequence naming no key) is
    // skipped; input that stays readable but gives nothing has ended (a closed pipe, /dev/null).
    int empty = 0;
    for (int taken = 0; taken < 256 && empty < 16; ++taken) {
        TEvent e;
        switch (keys_.read(e)) {
            case CursesKeyReader::Got::Event:
                inputEnded_ = false;
                event = e;
                return true;
            case CursesKeyReader::Got::Mouse:
                if (mouseEvent(e)) {
                    inputEnded_ = false;
                    event = e;
                    return true;
                }
                break;
            case CursesKeyReader::Got::Resize: resized_ = true; return false;
            case CursesKeyReader::Got::Skipped: break;
            case CursesKeyReader::Got::Nothing: {
                struct pollfd p = {STDIN_FILENO, POLLIN, 0};
                if (::poll(&p, 1, 0) <= 0) return false;
                ++empty;
                break;
            }
        }
    }
    if (empty >= 16) inputEnded_ = true;
    return false;
}

void NcursesTerminal::wait(int milliseconds) {
    if (screen_ == nullptr || !queued_.empty() || EndSignals::Caught() != 0) return;
    // The wait also ends when the descriptor the program asked to be woken by has input; one
    // that has hung up is left out, so the event loop does not spin on it.
    int wake = TEventQueue::wakeDescriptor();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return;
        if (inputEnded_ && wake < 0) {
            // Without input the wait is a plain pause, so the event loop does not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return;
        }
        struct pollfd p[2] = {{inputEnded_ ? -1 : STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(p, 2, static_cast<int>(left)) <= 0) return;
        const short gone = POLLHUP | POLLERR | POLLNVAL;
        if (p[1].revents & gone) wake = -1;
        if (p[0].revents & gone) inputEnded_ = true;
        if (((p[0].revents | p[1].revents) & POLLIN) && !((p[0].revents | p[1].revents) & gone))
            return;
    }
}

}  // namespace

TTerminal& ncursesTerminal() {
    static NcursesTerminal terminal;
    return terminal;
}

}  // namespace tui
