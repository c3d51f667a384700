// FTAB: a packed table set as the unit stores it, the data area (the tables one after the other in
// a coding) with the header that describes it. TArjTab (ArjTab.h) packs in a chosen coding.
#pragma once

#include <cstdint>

#include "loader/data/Data.h"
#include "loader/data/Fdata.h"
#include "loader/device/Header.h"

namespace zemtab {

// Whatever can fill a table group: the project, a test's fixture.
class GroupSource {
public:
    virtual ~GroupSource() = default;
    virtual void FillGroup(GROUPTAB& group) = 0;
};

class FTAB : public DATA {
public:
    FTAB() = default;
    ~FTAB() override = default;
    FTAB(const FTAB&) = default;
    FTAB& operator=(const FTAB&) = default;

    // Lets the source fill a group, then packs it; returns the overflow count.
    virtual int PackFrom(GroupSource& source);
    // Same header and same data area.
    virtual bool Equals(const FTAB& other) const;
    // Packs the group; returns the overflow count, the number of tables that do not fit the
    // coding. Such tables are still packed, cut to their fields; they must not be written.
    virtual int Pack(const GROUPTAB& group) = 0;
    // Rebuilds the group the header and the data area describe.
    virtual void Unpack(GROUPTAB& group) const = 0;
    // Bytes of the data area the header describes.
    virtual std::uint32_t PackedSize() const = 0;

    // Overflow count 0, header all zero, data area empty.
    void Reset();
    // Takes the header and gives the data area the packed size, filled with zero bytes.
    void SetHeader(const Header& header);
    void SetHeader(const std::uint8_t* bytes);  // the header's 132 bytes
    const Header& GetHeader() const { return header_; }
    int Overflow() const { return overflow_; }

protected:
    Header& MutableHeader() { return header_; }
    void SetOverflow(int n) { overflow_ = n; }

private:
    std::int32_t overflow_ = 0;
    Header header_;
};

}  // namespace zemtab
