/*
 * Keeps the contents of a simulated unit's memory areas and the rules for who may reach them. The
 * model given at construction decides the sizes, the layout and, through one rule table, which
 * areas exist and may be read or written. A directory lives in its own block on directory-block
 * units and inside the configuration block on configuration-block units; StoreDirectory and
 * Directory hide that difference. Save and Load carry the whole state through an image file whose
 * fields must be written and read in the same order.
 */
#include "unitsim/Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "protocol/FileStore.h"
#include "protocol/LittleEndian.h"

namespace unitsim {

namespace {

constexpr std::uint32_t kDefaultFree = 0xFFFF;   // 16-bit free memory of the older units
constexpr std::uint32_t kDefaultSize = 0x10000;  // 32-bit memory size of the newer units
constexpr std::uint32_t kEntriesAt = 2;          // the channel entries follow the coding word
constexpr std::uint32_t kEntryBytes = 96;
constexpr char kImageMagic[8] = {'U', 'N', 'I', 'T', 'I', 'M', 'G', '1'};
// Far above the largest image (three blocks of at most 64 KiB and a few words).
constexpr std::size_t kMaxImageBytes = std::size_t{1} << 20;

struct AreaRule {
    std::uint8_t area;
    Family family;
    bool read, write;
};

// One row per area and family. A pair that is not listed does not exist on that unit, so units
// without tables have no area at all by these rules.
constexpr AreaRule kAreas[] = {
    {kAreaConfig, Family::CfgBlock, true, true},   {kAreaMemory, Family::CfgBlock, true, false},
    {kAreaTables, Family::CfgBlock, true, true},   {kAreaMemory, Family::DirBlock, true, false},
    {kAreaTables, Family::DirBlock, true, true},   {kAreaDirectory, Family::DirBlock, true, true},
    {kAreaCodings, Family::DirBlock, true, false},
};

const AreaRule* ruleOf(const UnitModel& m, std::uint8_t area) {
    for (const AreaRule& r : kAreas)
        if (r.area == area && r.family == m.family) return &r;
    return nullptr;
}

void putBlock(Bytes& out, const Bytes& b) {
    sork::AppendLe<4>(out, static_cast<std::uint32_t>(b.size()));
    out.insert(out.end(), b.begin(), b.end());
}

// Walks an image without running past its end. The position never exceeds the size, so the
// subtraction cannot wrap. Once ok is false it stays false, which lets the caller read several
// fields and test it once at the end.
struct Reader {
    const Bytes& in;
    std::size_t at = 0;
    bool ok = true;
    std::uint32_t U32() {
        if (in.size() - at < 4) {
            ok = false;
            return 0;
        }
        const std::uint32_t v = sork::GetLe32(in.data() + at);
        at += 4;
        return v;
    }
    // The length comes from the file, so it is held against both the limit and the bytes left
    // before anything is copied.
    Bytes Block(std::size_t limit) {
        const std::uint32_t n = U32();
        if (!ok || n > limit || in.size() - at < n) {
            ok = false;
            return {};
        }
        Bytes b(in.begin() + static_cast<std::ptrdiff_t>(at),
                in.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return b;
    }
};

}  // namespace

// Keeps a pointer to the model, which must outlive this object. Only directory-block units get a
// directory; on the others it is empty and stays so.
UnitMemory::UnitMemory(const UnitModel& model)
    : model_(&model),
      config_(FreshConfig(model)),
      directory_(model.family == Family::DirBlock ? kDirectoryBytes : 0, 0),
      memory_(model.family == Family::DirBlock ? kDefaultSize : kDefaultFree) {}

Bytes UnitMemory::FreshConfig(const UnitModel& model) {
    if (model.family != Family::CfgBlock) return {};
    Bytes b(model.cfg.blockSize);
    // The remainder is 0 to 250, so adding 1 keeps each byte non-zero; byte 0 is 53 + 1 = 54.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>((i * 73 + 0x35) % 251 + 1);
    // All-zero channel entries mean that no channel has a table, which must agree with the clear
    // table bits set below.
    for (std::uint32_t i = 0; i < kEntryBytes; ++i) b[model.cfg.directoryAt + i] = 0;
    for (int j = 0; j < 16; ++j) {
        // Each channel word carries bits of the unit's own besides the table bit (clear: no table).
        const std::uint16_t w =
            static_cast<std::uint16_t>(0x8A01 | (j << 4) | (j % 3 == 0 ? 0x0002 : 0x0008));
        // Channel 0 gets 0x8A03 and channel 1 gets 0x8A19; the bit of value 4 is clear in all
        // sixteen.
        sork::PutLe16(b.data() + model.cfg.channelWordAt + 2 * j, w);
    }
    return b;
}

bool UnitMemory::HasArea(std::uint8_t area) const {
    return ruleOf(*model_, area) != nullptr;
}

bool UnitMemory::Readable(std::uint8_t area) const {
    const AreaRule* r = ruleOf(*model_, area);
    return r != nullptr && r->read;
}

bool UnitMemory::Writable(std::uint8_t area) const {
    const AreaRule* r = ruleOf(*model_, area);
    return r != nullptr && r->write;
}

// Returns a copy and does not look at the read permission, which is Readable's part.
Bytes UnitMemory::Read(std::uint8_t area) const {
    Bytes src;
    switch (area) {
        case kAreaConfig: src = config_; break;
        case kAreaTables: src = tables_; break;
        case kAreaDirectory: src = directory_; break;
        case kAreaMemory:
            // The default size of 0x10000 does not fit in 16 bits, so directory-block units answer
            // with four bytes and the others with two.
            if (model_->family == Family::DirBlock)
                sork::AppendLe<4>(src, memory_);
            else
                sork::AppendLe<2>(src, memory_);
            break;
        case kAreaCodings: sork::AppendLe<2>(src, codings_); break;
        default: break;
    }
    return src;
}

void UnitMemory::Write(std::uint8_t area, const Bytes& bytes) {
    // A short block replaces only the start and a long one is cut: 100 bytes written to a 98-byte
    // directory lose the last two. Offsets into a fixed area therefore stay valid whatever the
    // master sends.
    auto keepSize = [&](Bytes& target) {
        const std::size_t n = std::min(target.size(), bytes.size());
        std::copy_n(bytes.begin(), n, target.begin());
    };
    switch (area) {
        case kAreaConfig: keepSize(config_); break;
        case kAreaDirectory: keepSize(directory_); break;
        case kAreaTables: tables_ = bytes; break;
        default: break;
    }
}

// The pointer must give 98 readable bytes outside this object's own directory. Units without
// tables ignore the call.
void UnitMemory::StoreDirectory(const std::uint8_t* directory) {
    if (model_->family == Family::DirBlock) {
        directory_.assign(directory, directory + kDirectoryBytes);
        return;
    }
    if (model_->family != Family::CfgBlock) return;
    // The leading coding word is skipped, since the configuration block has no place for it here.
    std::memcpy(config_.data() + model_->cfg.directoryAt, directory + kEntriesAt, kEntryBytes);
    for (int j = 0; j < 16; ++j) {
        std::uint8_t* w = config_.data() + model_->cfg.channelWordAt + 2 * j;
        // A channel counts as used when the first word of its six-byte entry is not zero; for
        // channel 3 that word is at 2 + 18 = 20. The table bit lies in the low byte, stored first,
        // so only that byte changes and the unit's other bits survive.
        const bool used = sork::GetLe16(directory + kEntriesAt + 6 * j) != 0;
        w[0] = static_cast<std::uint8_t>(used ? (w[0] | kChannelHasTable)
                                              : (w[0] & ~kChannelHasTable));
    }
}

// On units without tables this is 98 zero bytes.
Bytes UnitMemory::Directory() const {
    if (model_->family == Family::DirBlock) return directory_;
    Bytes d(kDirectoryBytes, 0);
    if (model_->family == Family::CfgBlock)
        std::copy_n(config_.begin() + model_->cfg.directoryAt, kEntryBytes, d.begin() + kEntriesAt);
    return d;
}

bool UnitMemory::Save(const std::string& path) const {
    Bytes out(std::begin(kImageMagic), std::end(kImageMagic));
    // The row lets Load refuse an image made for a unit with another layout.
    sork::AppendLe<4>(out, static_cast<std::uint32_t>(model_->row));
    putBlock(out, config_);
    putBlock(out, directory_);
    putBlock(out, tables_);
    sork::AppendLe<4>(out, memory_);
    sork::AppendLe<4>(out, codings_);
    sork::AppendLe<4>(out, activations_);
    // The old image stays whole until the new one is complete on disk.
    return sork::ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

bool UnitMemory::Load(const std::string& path, std::string& error) {
    const std::optional<std::string> file = sork::ReadRegularFile(path, kMaxImageBytes);
    if (!file) {
        // Copied at once, since building the message could change errno.
        const int cause = errno;
        if (cause == EISDIR)
            error = path + " is a folder, not a unit image";
        else if (cause == EINVAL)
            error = path + " is not a regular file";
        else if (cause == EFBIG)
            error = path + " is too large for a unit image";
        else
            error = "cannot read " + path + ": " + std::strerror(cause);
        return false;
    }
    const Bytes in(file->begin(), file->end());
    if (in.size() < sizeof kImageMagic ||
        std::memcmp(in.data(), kImageMagic, sizeof kImageMagic) != 0) {
        error = path + " is not a unit image";
        return false;
    }
    Reader r{in, sizeof kImageMagic};
    const std::uint32_t row = r.U32();
    // An image too short to hold a row passes this test and is reported as damaged further down.
    if (r.ok && row != static_cast<std::uint32_t>(model_->row)) {
        error = path + " holds the memory of a unit of row " + std::to_string(row);
        return false;
    }
    // The current sizes serve as limits, so a unit without a directory accepts only an empty
    // directory block. Shorter blocks get through here and are caught by the size comparison
    // below.
    Bytes config = r.Block(config_.size());
    Bytes directory = r.Block(directory_.size());
    Bytes tables = r.Block(0xFFFF);
    const std::uint32_t memory = r.U32();
    const std::uint32_t codings = r.U32();
    const std::uint32_t activations = r.U32();
    if (!r.ok || config.size() != config_.size() || directory.size() != directory_.size()) {
        error = path + " is damaged";
        return false;
    }
    // Nothing is stored before every check has passed, so a failed load leaves the memory as it
    // was.
    config_ = std::move(config);
    directory_ = std::move(directory);
    tables_ = std::move(tables);
    memory_ = memory;
    codings_ = static_cast<std::uint16_t>(codings);
    activations_ = activations;
    return true;
}

}  // namespace unitsim
