/*
 * Pins down the order in which a TaskPool calls its tasks, and when added or killed tasks join and
 * leave it. Recorder tasks append each call to a shared Trace, which is compared with the expected
 * sequence. A frame is Prepare, UI, Update, Render; membership changes take effect in Prepare,
 * while the input flag passes from the newest task down to the oldest and out to the owner. The
 * remaining tests cover the callback tasks UITask and UpdateTask, and a pool nested in another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/TaskPool.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"

namespace rinto {
namespace {

using Trace = std::vector<std::string>;

// Records every call as "<pass>:<name>", and "I:<name>:<flag in>" for the input pass.
class Recorder : public Task {
public:
    // The trace is borrowed and the destructor still writes to it, so it has to outlive the pool
    // that owns the task.
    Recorder(std::string name, Trace* trace) : name_(std::move(name)), trace_(trace) {}
    ~Recorder() override { trace_->push_back("D:" + name_); }

    bool IsKilled() override { return killed_; }
    void Prepare() override {
        trace_->push_back("P:" + name_);
        if (onPrepare) onPrepare();
    }
    // The flag is recorded as it arrives, before modal changes it, so a modal task shows 1 itself
    // and the one beneath shows 0.
    bool UI(bool active) override {
        trace_->push_back("I:" + name_ + ":" + (active ? "1" : "0"));
        return active && !modal;
    }
    void Update(float) override {
        trace_->push_back("U:" + name_);
        if (onUpdate) onUpdate();
    }
    void Render() override { trace_->push_back("R:" + name_); }

    // Only raises the flag; the pool notices it at its next Prepare, which makes this usable from
    // within the task's own Update.
    void Kill() { killed_ = true; }

    bool modal = false;
    // Hooks run on each pass of their kind, after the call is recorded; one that should act once
    // must keep its own flag.
    std::function<void()> onPrepare;
    std::function<void()> onUpdate;

private:
    std::string name_;
    Trace* trace_;
    bool killed_ = false;
};

// One frame as a scene drives its pool.
void RunFrame(TaskPool& pool, Trace& trace) {
    pool.Prepare();
    trace.push_back(std::string("pool:") + (pool.UI(true) ? "1" : "0"));
    pool.Update(1.0f);
    pool.Render();
    trace.push_back("|");
}

// Ownership goes to the pool. The returned pointer is for setting hooks and flags, and dangles
// once the pool deletes the task.
Recorder* Add(TaskPool& pool, const char* name, Trace& trace) {
    auto task = std::make_unique<Recorder>(name, &trace);
    Recorder* raw = task.get();
    pool.AddTask(std::move(task));
    return raw;
}

struct FrameOrderCase {
    const char* name;
    std::function<void(TaskPool&, Trace&)> setup;
    int frames;
    Trace expected;
};

TEST(TaskPoolTest, FrameOrder) {
    const FrameOrderCase cases[] = {
        {"three tasks: prepared and drawn bottom up, asked for input top down",
         [](TaskPool& pool, Trace& trace) {
             Add(pool, "A", trace);
             Add(pool, "B", trace);
             Add(pool, "C", trace);
         },
         1,
         {"P:A", "P:B", "P:C", "I:C:1", "I:B:1", "I:A:1", "pool:1", "U:A", "U:B", "U:C", "R:A", "R:B", "R:C",
          "|"}},
        {"a modal task shuts out what lies beneath and the owner",
         [](TaskPool& pool, Trace& trace) {
             Add(pool, "A", trace);
             // B receives 1 and returns false, so A is still asked but with 0, and the pool hands
             // 0 to its owner. Update and Render are unaffected.
             Add(pool, "B", trace)->modal = true;
             Add(pool, "C", trace);
         },
         1,
         {"P:A", "P:B", "P:C", "I:C:1", "I:B:1", "I:A:0", "pool:0", "U:A", "U:B", "U:C", "R:A", "R:B", "R:C",
          "|"}},
        {"killed in Update: drawn once more, prepared once more, then deleted and never called",
         [](TaskPool& pool, Trace& trace) {
             Recorder* a = Add(pool, "A", trace);
             // The kill lands in the middle of frame one, so R:A still follows. In frame two A is
             // prepared, then deleted before the input pass.
             a->onUpdate = [a] { a->Kill(); };
             Add(pool, "B", trace);
         },
         2,
         {"P:A", "P:B", "I:B:1", "I:A:1", "pool:1", "U:A", "U:B", "R:A", "R:B", "|", "P:A", "P:B", "D:A",
          "I:B:1", "pool:1", "U:B", "R:B", "|"}},
        {"added from Update: first runs after the next Prepare",
         [](TaskPool& pool, Trace& trace) {
             Recorder* a = Add(pool, "A", trace);
             // The captured flag limits this to one addition, although A is updated in both
             // frames. N then sits above A and is asked for input first.
             a->onUpdate = [&pool, &trace, added = false]() mutable {
                 if (!added) Add(pool, "N", trace);
                 added = true;
             };
         },
         2,
         {"P:A", "I:A:1", "pool:1", "U:A", "R:A", "|", "P:A", "P:N", "I:N:1", "I:A:1", "pool:1", "U:A", "U:N",
          "R:A", "R:N", "|"}},
        {"added from Prepare: not part of that frame",
         [](TaskPool& pool, Trace& trace) {
             Recorder* a = Add(pool, "A", trace);
             // N is added while the pool is walking its tasks in Prepare, yet P:N appears only in
             // the second frame: newcomers wait for the following Prepare.
             a->onPrepare = [&pool, &trace, added = false]() mutable {
                 if (!added) Add(pool, "N", trace);
                 added = true;
             };
         },
         2,
         {"P:A", "I:A:1", "pool:1", "U:A", "R:A", "|", "P:A", "P:N", "I:N:1", "I:A:1", "pool:1", "U:A", "U:N",
          "R:A", "R:N", "|"}},
        {"killed before its first frame: prepared once, removed in the same Prepare, order kept",
         [](TaskPool& pool, Trace& trace) {
             Add(pool, "A", trace);
             Add(pool, "B", trace)->Kill();
             Add(pool, "C", trace);
         },
         1,
         {"P:A", "P:B", "P:C", "D:B", "I:C:1", "I:A:1", "pool:1", "U:A", "U:C", "R:A", "R:C", "|"}},
    };
    for (const FrameOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        {
            // The inner scope destroys the pool while the trace is still alive. Clearing the trace
            // after the comparison leaves just the deletions made by the pool's destructor. Task
            // names are chosen in alphabetical order of adding, so comparing strings checks that
            // order.
            TaskPool pool;
            c.setup(pool, trace);
            for (int frame = 0; frame < c.frames; ++frame) RunFrame(pool, trace);
            EXPECT_EQ(trace, c.expected);
            trace.clear();
        }
        // The pool deletes what is left in the order the tasks were added.
        for (size_t i = 1; i < trace.size(); ++i) EXPECT_LT(trace[i - 1], trace[i]);
    }
}

TEST(TaskPoolTest, EmptyPoolPassesInputAndIsKilled) {
    TaskPool pool;
    EXPECT_TRUE(pool.IsKilled());
    pool.Prepare();
    EXPECT_TRUE(pool.UI(true));
    EXPECT_FALSE(pool.UI(false));

    // Held as a pointer to Task so that AddTask can take the variable itself; the null check
    // afterwards shows that ownership was taken.
    std::unique_ptr<Task> task = std::make_unique<UpdateTask>([](float) { return false; });
    pool.AddTask(task);
    EXPECT_EQ(task, nullptr);
    EXPECT_FALSE(pool.IsKilled());
    // The first Prepare admits the task, its callback returns false in Update and so ends it, and
    // the second Prepare removes it, leaving the pool empty and therefore killed.
    pool.Prepare();
    pool.Update(1.0f);
    pool.Prepare();
    EXPECT_TRUE(pool.IsKilled());
}

TEST(TaskPoolTest, BlockingUpdateTaskStarvesUITaskBeneathUntilItEnds) {
    TaskPool pool;
    std::vector<bool> seen;
    pool.AddTask(std::make_unique<UITask>([&seen](bool& active) {
        seen.push_back(active);
        return true;
    }));
    // Counting down from 3, the callback returns true, true, false, so the task ends in the third
    // Update. Input was passed before that Update, hence three blocked frames.
    int remaining = 3;
    pool.AddTask(std::make_unique<UpdateTask>([&remaining](float) { return --remaining > 0; }));

    for (int frame = 0; frame < 5; ++frame) {
        pool.Prepare();
        pool.UI(true);
        pool.Update(1.0f);
    }
    // Three frames under the blocking task, then it is deleted at the fourth Prepare.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(pool.TaskCount(), 1u);
}

TEST(TaskPoolTest, UITaskFlagAndLifetime) {
    int calls = 0;
    UITask modal([&calls](bool& active) {
        ++calls;
        active = false;
        return calls < 2;
    });
    // The result is the flag as the callback left it, even in the call that ends the task: the
    // second call returns false and kills it.
    EXPECT_FALSE(modal.UI(true));
    EXPECT_FALSE(modal.IsKilled());
    EXPECT_FALSE(modal.UI(true));
    EXPECT_TRUE(modal.IsKilled());
    // Once dead it neither runs nor changes the flag.
    EXPECT_TRUE(modal.UI(true));
    EXPECT_EQ(calls, 2);

    // An UpdateTask withholds input from what lies beneath by default; passing false as the second
    // argument lets the flag through.
    UpdateTask update([](float) { return true; });
    EXPECT_FALSE(update.UI(true));
    EXPECT_FALSE(update.UI(false));
    UpdateTask passThrough([](float) { return true; }, false);
    EXPECT_TRUE(passThrough.UI(true));
}

TEST(TaskPoolTest, NestedPoolRunsItsChildren) {
    Trace trace;
    TaskPool outer;
    auto inner = std::make_unique<TaskPool>();
    TaskPool* innerRaw = inner.get();
    // An empty pool counts as killed, so the inner one gets its child before the outer pool first
    // prepares it. X then takes the inner pool's place in each pass: below Top, and so asked for
    // input after it.
    Add(*innerRaw, "X", trace);
    outer.AddTask(std::move(inner));
    Add(outer, "Top", trace);
    RunFrame(outer, trace);
    EXPECT_EQ(trace,
              (Trace{"P:X", "P:Top", "I:Top:1", "I:X:1", "pool:1", "U:X", "U:Top", "R:X", "R:Top", "|"}));
}

}  // namespace
}  // namespace rinto
