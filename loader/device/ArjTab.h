// TArjTab: packs a table group in one of the unit's codings (Coding.h).
#pragma once

#include <cstdint>
#include <optional>

#include "loader/device/Ftab.h"

namespace zemtab {

class TArjTab : public FTAB {
public:
    explicit TArjTab(int coding = 0) : coding_(coding) {}

    int Pack(const GROUPTAB& group) override;
    void Unpack(GROUPTAB& group) const override;
    std::uint32_t PackedSize() const override;

    int Coding() const { return coding_; }

private:
    std::int32_t coding_;
};

// The CRC-32 of the table data a write of the group in the coding would send, as the unit holds it
// (what Device::TableDataCrc gives for that write); none when a table does not fit the coding or
// the group has no table.
std::optional<std::uint32_t> PackedDataCrc(const GROUPTAB& group, int coding);

}  // namespace zemtab
