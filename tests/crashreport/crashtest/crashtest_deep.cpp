#include "crashtest_deep.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace CrashTest {

namespace {

// A reader of nested flow sequences ("[[[...]]]") in the way a document parser reads them: one function per kind of
// node, calling each other for every level.
constexpr int MaxNesting = 500;

class TNestingError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rarely called and never returning, so the compiler moves the call of it out of the reader's hot code.
[[noreturn]] __attribute__((noinline, cold)) void DepthGuard(int Depth) {
    throw TNestingError("Nesting deeper than " + std::to_string(Depth - 1) + " levels"); // crash-mark: DepthGuard
}

struct TDocument {
    std::string Text;
    std::size_t At = 0;
    long Nodes = 0;
};

long HandleFlowSequence(TDocument& Document, int Depth);

__attribute__((noinline)) long HandleNode(TDocument& Document, int Depth) {
    if (Depth > MaxNesting)
        DepthGuard(Depth); // crash-mark: HandleNodeGuard
    ++Document.Nodes;
    if (Document.At < Document.Text.size() && Document.Text[Document.At] == '[')
        return HandleFlowSequence(Document, Depth) + 1; // crash-mark: HandleNode
    return 0;
}

__attribute__((noinline)) long HandleFlowSequence(TDocument& Document, int Depth) {
    ++Document.At;
    long Items = 0;
    while (Document.At < Document.Text.size() && Document.Text[Document.At] != ']')
        Items += HandleNode(Document, Depth + 1); // crash-mark: HandleFlowSequence
    ++Document.At;
    return Items;
}

class TDocumentHandler final {
public:
    __attribute__((noinline)) long Document(TDocument& Document) {
        const long Items = HandleNode(Document, 0); // crash-mark: DocumentHandler
        Documents += 1;
        return Items;
    }
    long Documents = 0;
};

class TParser final {
public:
    explicit TParser(std::string Text) { Input.Text = std::move(Text); }
    __attribute__((noinline)) long Parse(TDocumentHandler& Handler) {
        const long Items = Handler.Document(Input); // crash-mark: Parse
        Parsed = true;
        return Items;
    }

private:
    TDocument Input;
    bool Parsed = false;
};

__attribute__((noinline)) long LoadDocument(const std::string& Text) {
    TParser Parser(Text);
    TDocumentHandler Handler;
    const long Items = Parser.Parse(Handler); // crash-mark: LoadDocument
    return Items + Handler.Documents;
}

// A pool of std::threads that run the tasks of a queue; each task's result comes back through a future.
class TPool final {
public:
    explicit TPool(int Workers) {
        for (int I = 0; I < Workers; ++I)
            Threads.emplace_back([this] { Work(); }); // crash-mark: PoolStart
    }
    ~TPool() {
        {
            std::lock_guard<std::mutex> Lock(QueueLock);
            Stopping = true;
        }
        QueueReady.notify_all();
        for (std::thread& Thread : Threads)
            Thread.join();
    }
    TPool(const TPool&) = delete;
    TPool& operator=(const TPool&) = delete;

    std::future<std::size_t> Submit(std::function<std::size_t()> Task) {
        auto Packaged = std::make_shared<std::packaged_task<std::size_t()>>(std::move(Task));
        std::future<std::size_t> Result = Packaged->get_future();
        {
            std::lock_guard<std::mutex> Lock(QueueLock);
            Queue.emplace_back([Packaged] { (*Packaged)(); });
        }
        QueueReady.notify_one();
        return Result;
    }

private:
    __attribute__((noinline)) void Work() {
        for (;;) {
            std::function<void()> Task;
            {
                std::unique_lock<std::mutex> Lock(QueueLock);
                QueueReady.wait(Lock, [this] { return Stopping || !Queue.empty(); }); // crash-mark: PoolWait
                if (Queue.empty())
                    return;
                Task = std::move(Queue.front());
                Queue.pop_front();
            }
            Task(); // crash-mark: PoolRun
            ++Done;
        }
    }

    std::mutex QueueLock;
    std::condition_variable QueueReady;
    std::deque<std::function<void()>> Queue;
    std::vector<std::thread> Threads;
    bool Stopping = false;
    int Done = 0;
};

// One level per bracket, with the path read so far copied at every level: nothing bounds the depth but the input.
__attribute__((noinline)) std::size_t ParseNested(const std::string& Text, std::size_t At, std::string& Last) {
    if (At >= Text.size() || Text[At] != '[')
        return At;
    Last = Text.substr(At, 1);                               // crash-mark: ParseNestedCopy
    const std::size_t End = ParseNested(Text, At + 1, Last); // crash-mark: ParseNested
    return End + (End < Text.size() && Text[End] == ']' ? 1 : 0);
}

__attribute__((noinline)) std::size_t ReadNested(const std::string& Text) {
    std::string Last;
    const std::size_t End = ParseNested(Text, 0, Last); // crash-mark: ReadNested
    return End + Last.size();
}

} // namespace

__attribute__((noinline)) void DeepThrow() {
    const std::string Text = std::string(1000, '[') + std::string(1000, ']');
    const long Items = LoadDocument(Text); // crash-mark: DeepThrow
    std::printf("read %ld items\n", Items);
}

__attribute__((noinline)) void PoolOverflow() {
    TPool Pool(32); // crash-mark: PoolMake
    const std::string Text = std::string(2000000, '[') + std::string(2000000, ']');
    std::future<std::size_t> Read = Pool.Submit([&Text] { return ReadNested(Text); }); // crash-mark: PoolSubmit
    std::printf("read %zu bytes\n", Read.get());
}

} // namespace CrashTest
