/*
 * Checks SyncData's path: a UTF-8 path survives setPath and pathUtf8 unchanged, and a longer one
 * is cut to 255 units with index 255 terminated.
 */
#include "viewer/peer/sync_data.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

TEST(SyncDataPath, KeepsAtMost255UnitsAndTerminates) {
    SyncData record{};
    std::fill(std::begin(record.path), std::end(record.path), u'x');
    record.setPath("C:\\drap\\b\xC3\xA4r.drp");
    EXPECT_EQ(record.pathUtf8(), "C:\\drap\\b\xC3\xA4r.drp");
    // The path is 15 units with ä counting as one, so the terminator overwrites the x filler at
    // index 15.
    EXPECT_EQ(record.path[15], u'\0');
    EXPECT_EQ(record.path[255], u'\0');

    record.setPath(std::string(300, 'a'));
    EXPECT_EQ(record.pathUtf8(), std::string(255, 'a'));
    EXPECT_EQ(record.path[255], u'\0');
}

}  // namespace
}  // namespace kestrel
