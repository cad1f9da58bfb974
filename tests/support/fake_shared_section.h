#pragma once
// An in-memory SharedSection for tests. peer() gives a second section over
// the same bytes, as the peer program would see them.

#include <memory>
#include <vector>

#include "platform/ipc/shared_section.h"

namespace kestrel::test {

class FakeSharedSection : public SharedSection {
public:
    FakeSharedSection() : bytes_(std::make_shared<std::vector<uint8_t>>(kSharedSectionSize)) {}

    std::span<uint8_t> bytes() override { return *bytes_; }
    std::unique_ptr<FakeSharedSection> peer() const {
        return std::unique_ptr<FakeSharedSection>(new FakeSharedSection(bytes_));
    }

private:
    explicit FakeSharedSection(std::shared_ptr<std::vector<uint8_t>> bytes)
        : bytes_(std::move(bytes)) {}

    std::shared_ptr<std::vector<uint8_t>> bytes_;
};

}  // namespace kestrel::test
