// The unit's memory as the loader reaches it: the configuration block, the directory, the table
// data area, the free memory or memory size, the coding count and the activation count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Bytes.h"
#include "unitsim/Models.h"

namespace unitsim {

using sork::Bytes;

// Memory areas by the block-transfer command that reaches them.
constexpr std::uint8_t kAreaConfig = 0x01;
constexpr std::uint8_t kAreaMemory = 0x02;
constexpr std::uint8_t kAreaTables = 0x03;
constexpr std::uint8_t kAreaDirectory = 0x04;
constexpr std::uint8_t kAreaCodings = 0x08;
constexpr std::uint8_t kActivation = 0x0E;

class UnitMemory {
public:
    explicit UnitMemory(const UnitModel& model);

    const UnitModel& Model() const { return *model_; }

    // Whether the area exists on this unit, and whether the master may read or write it.
    bool HasArea(std::uint8_t area) const;
    bool Readable(std::uint8_t area) const;
    bool Writable(std::uint8_t area) const;
    // What the area holds (nothing for an area the unit lacks).
    Bytes Read(std::uint8_t area) const;
    // Stores a block written to the area (fixed areas keep their size).
    void Write(std::uint8_t area, const Bytes& bytes);

    // Puts a directory in force: directory-block units store it; configuration-block units copy
    // its channel entries into the configuration block and mark the channels with tables.
    void StoreDirectory(const std::uint8_t* directory);
    // The 98-byte directory in force (for configuration-block units rebuilt from the block with
    // coding 0).
    Bytes Directory() const;

    const Bytes& Config() const { return config_; }
    const Bytes& Tables() const { return tables_; }
    std::uint32_t FreeMemory() const { return memory_; }
    void SetFreeMemory(std::uint32_t bytes) { memory_ = bytes; }
    std::uint16_t Codings() const { return codings_; }
    void SetCodings(std::uint16_t n) { codings_ = n; }
    std::uint32_t Activations() const { return activations_; }
    void Activate() { ++activations_; }

    // The fresh configuration block of the model: a fixed non-zero pattern, no tables.
    static Bytes FreshConfig(const UnitModel& model);

    // Keeps the memory in a file across runs. Load fails (and changes nothing) on a file that is
    // missing, damaged or made by a unit of another row.
    bool Save(const std::string& path) const;
    bool Load(const std::string& path, std::string& error);

private:
    const UnitModel* model_;
    Bytes config_;
    Bytes directory_;
    Bytes tables_;
    std::uint32_t memory_;
    std::uint16_t codings_ = 3;
    std::uint32_t activations_ = 0;
};

}  // namespace unitsim
