#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "dispatcher/widgets/TickTask.h"

namespace kordo {
namespace {

// Records every run in a shared journal.
struct CountingTask : TTickTask {
    CountingTask(std::vector<int>& runs, int taskName, std::uint16_t aPeriod,
                 bool anOneShot = false)
        : TTickTask(aPeriod, anOneShot), journal(runs), name(taskName) {}
    void tick() override { journal.push_back(name); }
    std::vector<int>& journal;
    int name;
};

// Leaves the list empty for the next test whatever this one did.
class TickTasks : public ::testing::Test {
protected:
    void TearDown() override {
        while (tickTasks.count != 0) unregisterTickTask(tickTasks.tasks[0]);
    }
    std::vector<int> journal;
};

TEST_F(TickTasks, FiveAreTakenAndASixthIsRefused) {
    std::vector<std::unique_ptr<CountingTask>> tasks;
    tasks.reserve(6);
    for (int i = 0; i < 6; ++i) tasks.push_back(std::make_unique<CountingTask>(journal, i, 1));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(registerTickTask(tasks[i].get()), 1);
    EXPECT_EQ(registerTickTask(tasks[5].get()), 0);
    EXPECT_EQ(tickTasks.count, 5);

    runTickTasks();
    EXPECT_EQ(journal, (std::vector<int>{0, 1, 2, 3, 4}));  // the refused one never runs
}

TEST_F(TickTasks, RemovalKeepsTheOrderOfTheRest) {
    CountingTask a(journal, 1, 1), b(journal, 2, 1), c(journal, 3, 1);
    registerTickTask(&a);
    registerTickTask(&b);
    registerTickTask(&c);
    unregisterTickTask(&b);
    ASSERT_EQ(tickTasks.count, 2);
    EXPECT_EQ(tickTasks.tasks[0], &a);
    EXPECT_EQ(tickTasks.tasks[1], &c);
    unregisterTickTask(&b);  // no longer there: nothing changes
    EXPECT_EQ(tickTasks.count, 2);
}

TEST_F(TickTasks, OneShotRunsOnceAndLeavesTheList) {
    CountingTask once(journal, 1, 2, true), every(journal, 2, 1);
    registerTickTask(&once);
    registerTickTask(&every);
    for (int pass = 0; pass < 5; ++pass) runTickTasks();
    // The one-shot task waits its two ticks, runs, and is gone; the task after it is not skipped
    // on the pass that removes it.
    EXPECT_EQ(journal, (std::vector<int>{2, 1, 2, 2, 2, 2}));
    ASSERT_EQ(tickTasks.count, 1);
    EXPECT_EQ(tickTasks.tasks[0], &every);
}

TEST_F(TickTasks, PeriodCountsPasses) {
    CountingTask third(journal, 3, 3);
    registerTickTask(&third);
    for (int pass = 0; pass < 9; ++pass) runTickTasks();
    EXPECT_EQ(journal.size(), 3u);
}

// A task whose tick runs a nested loop that calls runTickTasks again, as a message box does.
struct NestingTask : TTickTask {
    NestingTask(std::vector<int>& runs) : TTickTask(1), journal(runs) {}
    void tick() override {
        journal.push_back(busy);
        if (journal.size() == 1) runTickTasks();
    }
    std::vector<int>& journal;
};

TEST_F(TickTasks, ABusyTaskIsSkippedByANestedRun) {
    NestingTask nesting(journal);
    CountingTask other(journal, 7, 1);
    registerTickTask(&nesting);
    registerTickTask(&other);
    runTickTasks();
    // busy is 1 inside the tick; the nested run skips the nesting task and runs the other, which
    // then runs once more in the outer pass.
    EXPECT_EQ(journal, (std::vector<int>{1, 7, 7}));
    EXPECT_EQ(nesting.busy, 0);
}

TEST(TickTimer, PeriodIsWholeTicks) {
    EXPECT_EQ(TTickTimer(200).period(), 3);
    EXPECT_EQ(TTickTimer(55).period(), 1);
    EXPECT_EQ(TTickTimer(54).period(), 0);
    EXPECT_FALSE(TTickTimer(0).running());
}

TEST(TickTimer, RunsUntilItsDeadline) {
    const std::int32_t before = TickCount();
    TTickTimer minute(60000);
    EXPECT_TRUE(minute.running());
    EXPECT_GE(minute.deadline(), before + minute.period());

    TTickTimer shortOne(110);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kTickMs + 20));
    EXPECT_FALSE(shortOne.running());
    const std::int32_t restart = TickCount();
    shortOne.start();
    EXPECT_GE(shortOne.deadline(), restart + shortOne.period());
}

}  // namespace
}  // namespace kordo
