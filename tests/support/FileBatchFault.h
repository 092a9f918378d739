#pragma once

#include "platform/io/FileBatch.h"

// Makes the n-th operation of one step of every file batch (counted from 1) fail as on a full
// disk while it lives.
class FileBatchFault {
public:
    FileBatchFault(FileBatch::Step step, int n) {
        FileBatch::SetFailureHook([this, step, n](FileBatch::Step now, const std::filesystem::path&) {
            return now == step && ++seen_ == n;
        });
    }
    ~FileBatchFault() { FileBatch::SetFailureHook({}); }
    FileBatchFault(const FileBatchFault&) = delete;
    FileBatchFault& operator=(const FileBatchFault&) = delete;

private:
    int seen_ = 0;
};
