#pragma once
// SharedSection on a POSIX shared memory object. The creating side (the
// viewer) makes the object if needed and removes its name when it goes; the
// peer side only opens an existing one. Either side refuses an object that
// another user owns, that others may read or write, or that is too small to
// map in full.

#include <memory>
#include <string>

#include "platform/ipc/shared_section.h"

namespace kestrel {

class PosixSharedSection final : public SharedSection {
public:
    // Creates or reuses the object `name` (a leading "/" and no other),
    // sized to kSharedSectionSize with mode 0600. nullptr with `error` set
    // when it cannot be created or is refused.
    static std::unique_ptr<PosixSharedSection> create(const std::string& name, std::string& error);
    // Opens an existing object without creating it; nullptr with `error`
    // set when it is missing or refused.
    static std::unique_ptr<PosixSharedSection> open(const std::string& name, std::string& error);

    ~PosixSharedSection() override;
    PosixSharedSection(const PosixSharedSection&) = delete;
    PosixSharedSection& operator=(const PosixSharedSection&) = delete;

    std::span<uint8_t> bytes() override { return {memory_, kSharedSectionSize}; }

private:
    PosixSharedSection(std::string name, uint8_t* memory, bool owner)
        : name_(std::move(name)), memory_(memory), owner_(owner) {}

    static std::unique_ptr<PosixSharedSection> openWith(const std::string& name, bool create,
                                                        std::string& error);

    std::string name_;
    uint8_t* memory_;
    bool owner_;
};

}  // namespace kestrel
