/*
 * Opens its file on the first Append, not in the constructor, so creating the object alone touches
 * no file.
 */
#include "platform/services/JsonLinesFile.h"

#include "platform/core/Log.h"

JsonLinesFile::JsonLinesFile(std::filesystem::path file) : file_(std::move(file)) {}

void JsonLinesFile::Append(const nlohmann::json& line) {
    if (failed_) return;
    if (!out_.is_open()) out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
    out_ << line.dump() << '\n';
    out_.flush();
    // One check covers a failed open, write or flush.
    if (!out_) {
        failed_ = true;
        Log::Warning(file_.string() + ": cannot be written; what the SDK receives is not recorded");
    }
}
