#pragma once

#include <memory>

class AudioSource;

// Where the sources' sound goes: a device, a file or nowhere. The sources keep their own state
// on the engine's clock; a backend follows it once per frame.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Called after every engine frame with the real time at its end (simulated when headless).
    virtual void Update(double now) = 0;
    // A source is going away: drop whatever is held for it.
    virtual void Forget(const AudioSource& source) { (void)source; }
    // Ends the output (a file backend writes its file here); throws on failure.
    virtual void Finish() {}

    // The backend of the run, a null one until another is set. Setting null restores it.
    static AudioBackend& Current();
    static AudioBackend* TryCurrent();
    static void SetCurrent(std::unique_ptr<AudioBackend> backend);
};
