// TArjTab: packs a table group in one of the unit's codings (Coding.h).
#pragma once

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

}  // namespace zemtab
