/*
 * Keeps the run's one sound output in a function-local static: Current fills an empty slot with a
 * null backend, while TryCurrent only peeks and may return null.
 */
#include "platform/audio/AudioBackend.h"

#include "platform/audio/NullAudioBackend.h"

namespace {
std::unique_ptr<AudioBackend>& Slot() {
    static std::unique_ptr<AudioBackend> backend;
    return backend;
}
}  // namespace

AudioBackend& AudioBackend::Current() {
    std::unique_ptr<AudioBackend>& slot = Slot();
    if (!slot) slot = std::make_unique<NullAudioBackend>();
    return *slot;
}

AudioBackend* AudioBackend::TryCurrent() {
    return Slot().get();
}

void AudioBackend::SetCurrent(std::unique_ptr<AudioBackend> backend) {
    Slot() = std::move(backend);
}
