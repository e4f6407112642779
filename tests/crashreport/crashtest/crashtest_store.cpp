#include "crashtest_store.h"

#include <leveldb/db.h>
#include <leveldb/filter_policy.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace CrashTest {

namespace {

int* volatile StoreNowhere = nullptr;

// The store calls the policy from its own thread, which the program did not start and has no say over.
__attribute__((noinline, no_sanitize("undefined"))) void FilterFault(int Keys) {
    *StoreNowhere = Keys; // crash-mark: StoreFilter
}

class TFaultingFilter final : public leveldb::FilterPolicy {
public:
    const char* Name() const override { return "crashtest.FaultingFilter"; }
    void CreateFilter(const leveldb::Slice*, int Count, std::string* Filter) const override {
        if (gettid() != getpid())
            FilterFault(Count); // crash-mark: StoreCreateFilter
        Filter->push_back('\0');
    }
    bool KeyMayMatch(const leveldb::Slice&, const leveldb::Slice&) const override { return true; }
};

} // namespace

__attribute__((noinline)) void FaultInStoreThread() {
    char Folder[] = "/tmp/crashtest-store-XXXXXX";
    if (mkdtemp(Folder) == nullptr) {
        std::perror("crashtest: mkdtemp");
        std::exit(2);
    }
    std::printf("store %s\n", Folder);
    static const TFaultingFilter Filter;
    leveldb::Options Options;
    Options.create_if_missing = true;
    // A small write buffer: the store's thread writes a table (and builds its filter) after a few hundred writes.
    Options.write_buffer_size = 64 * 1024;
    Options.filter_policy = &Filter;
    leveldb::DB* Opened = nullptr;
    const leveldb::Status Status = leveldb::DB::Open(Options, Folder, &Opened);
    if (!Status.ok()) {
        std::printf("crashtest: the store cannot be opened: %s\n", Status.ToString().c_str());
        std::exit(2);
    }
    const std::unique_ptr<leveldb::DB> Store(Opened);
    const std::string Value(100, 'v');
    const auto End = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (long Key = 0; std::chrono::steady_clock::now() < End; ++Key)
        Store->Put(leveldb::WriteOptions(), "key" + std::to_string(Key), Value); // crash-mark: StoreWrite
    std::printf("no compaction within a minute\n");
}

} // namespace CrashTest
