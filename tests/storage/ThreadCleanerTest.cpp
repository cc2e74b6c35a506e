#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "storage/ThreadCleaner.h"

namespace rinto {
namespace {

void Append(void* user) {
    *static_cast<std::string*>(user) += "x";
}
void AppendY(void* user) {
    *static_cast<std::string*>(user) += "y";
}

TEST(ThreadCleanerTest, RunsTheThreadsCleanupsLastFirstWhenItEnds) {
    std::string log;
    std::string other;
    std::thread worker([&] {
        ThreadCleaner cleaner;
        ThreadCleaner::AtThreadEnd(&Append, &log);
        ThreadCleaner::AtThreadEnd(&AppendY, &log);
        std::thread([&] { ThreadCleaner::AtThreadEnd(&Append, &other); }).join();  // its own list
        EXPECT_EQ(log, "");
    });
    worker.join();
    EXPECT_EQ(log, "yx");
    EXPECT_EQ(other, "x");  // a thread without a cleaner runs them at its end
}

}  // namespace
}  // namespace rinto
