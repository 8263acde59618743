// The first calls of getCurrentDllPath, made by many threads at once, all fill and see
// one module path. Run under ThreadSanitizer, any unsynchronised access to the
// process-wide buffer is a report.
#include <tervox/PathUtil.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using tervox::internal::PathUtil;

namespace {

TEST(PathUtilThreadTest, FirstCallsFromManyThreadsAgree) {
    const int threads = 16;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<const char*> pointers(threads, nullptr);
    std::vector<std::string> texts(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            ready.fetch_add(1);
            while (!go.load()) {
            }
            pointers[i] = PathUtil::getCurrentDllPath();
            texts[i] = pointers[i];
        });
    }
    while (ready.load() < threads) {
    }
    go.store(true);
    for (std::thread& worker : workers) worker.join();

    ASSERT_FALSE(texts[0].empty());
    EXPECT_NE(texts[0].find("tervox-settings"), std::string::npos) << texts[0];
    for (int i = 1; i < threads; ++i) {
        EXPECT_EQ(pointers[i], pointers[0]) << "thread " << i;
        EXPECT_EQ(texts[i], texts[0]) << "thread " << i;
    }
    EXPECT_EQ(PathUtil::getCurrentDllPath(), pointers[0]);
}

}  // namespace
