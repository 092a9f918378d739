// libFuzzer target for the save file's decoder: any bytes either decode or are refused with an
// NrbfError, never a crash, a hang or a huge allocation. A decoded SaveData must come back the
// same through the writer. Built and run by tools/fuzz.sh.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/io/NrbfReader.h"
#include "session/SaveSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    NrbfReader reader(bytes);
    try {
        const NrbfStream stream = reader.Read();
        const SaveSystem::FileContent content = SaveSystem::FromStream(stream);
        if (content.found == SaveSystem::Found::Record) {
            const SaveSystem::FileContent again = SaveSystem::Decode(SaveSystem::Encode(content.data));
            if (again.found != SaveSystem::Found::Record || !(again.data == content.data)) std::abort();
        }
    } catch (const NrbfError&) {
        if (reader.records().size() > size) std::abort();  // every record takes at least one byte
    }
    return 0;
}
