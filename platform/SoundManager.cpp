/*
 * Keeps a fixed table of named sounds created through a SoundDevice and plays them at once or
 * after a delay, scaled by a master volume and, given positions, by distance and panned by side.
 * Init comes first: it opens the sound package, creates the device and the delay queue, and only
 * then does LoadSound accept sounds. A start returns a handle packing the table index, a
 * generation taken from the voice's play count and the voice, which StopSound and IsPlaying check
 * so that a stale handle leaves a restarted voice alone. Update counts down delayed plays and then
 * forgets every entry's last start frame.
 */
#include "platform/SoundManager.h"

#include "host/AudioDevice.h"
#include "host/Log.h"
#include "host/Maths.h"
#include "host/SteadyMath.h"
#include "host/System.h"
#include "platform/ConfigFile.h"
#include "platform/PackageFile.h"
#include "platform/SoundDevice.h"
#include "platform/Timer.h"
#include "platform/WaveFile.h"

#include <cmath>
#include <cstring>

int EffectVolumeToAttenuation(float volume)
{
    // Zero, negative and NaN volumes all give the floor.
    if (!(volume > 0.0f)) return AUDIO_VOLUME_MIN;
    if (volume > 1.0f) volume = 1.0f;
    // A logarithmic curve: volume 1 gives 0, 0.5 gives log10(0.55) * 3000, truncated to -778; the
    // 0.1 offset keeps log10 finite, so a tiny volume ends near -3000 before the clamp.
    int attenuation = (int)(Log10(volume * 0.9f + 0.1f) * 3000.0f);
    return attenuation < AUDIO_VOLUME_MIN ? AUDIO_VOLUME_MIN : attenuation;
}

void ComputePositionalVolume(const Vec3& source, const Vec3& listener, const Vec3& facing, float* volume, int* pan)
{
    Vec3 offset = source - listener;
    float length = sqrtf(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // Volume falls as 1 - d squared with d the distance over 100, capped at 1: 50 units away gives
    // 0.75, 100 or more gives 0.
    float d = length / 100.0f;
    if (d > 1.0f) d = 1.0f;
    if (volume) *volume = 1.0f - d * d;
    if (!pan) return;
    // The listener's right hand: facing x up.
    Vec3 right(-facing.z, 0.0f, facing.x);
    float rightLength = sqrtf(right.x * right.x + right.z * right.z);
    // A source on the listener or a facing with no x-z part would divide by zero; both are
    // centred.
    if (length <= 1e-6f || rightLength <= 1e-6f) {
        *pan = 0;
        return;
    }
    // along is the cosine between the offset and the right vector. Facing (0,0,1) gives right
    // (-1,0,0); a source 5 units along -x gives along 1 and pan -10000, one ahead or behind gives
    // 0.
    float along = (offset.x * right.x + offset.y * right.y + offset.z * right.z) / (length * rightLength);
    *pan = (int)(along * -10000.0f);
}

SoundManager::SoundManager()
{
    memset(sounds_, 0, sizeof sounds_);
}

SoundManager::~SoundManager()
{
    // Pending requests are deleted first; the sounds then go before the device that created them.
    ClearQueues();
    for (int i = 0; i < soundCount_; ++i) delete sounds_[i].sound;
    soundCount_ = 0;
    delete device_;
    device_ = nullptr;
    if (SoundPackage) {
        SoundPackage->Close();
        delete SoundPackage;
        SoundPackage = nullptr;
    }
}

bool SoundManager::LoadPackage()
{
    if (SoundPackage) {
        SoundPackage->Close();
        delete SoundPackage;
    }
    // Any earlier package is replaced; this one is not preloaded, so each entry is read on first
    // use.
    SoundPackage = new PackageFile();
    char path[] = "Data/sound.pkb";
    return SoundPackage->Open(path, false);
}

bool SoundManager::Init(AudioDevice* device)
{
    // A package that fails to open is left empty by Open and does not stop Init.
    LoadPackage();
    delete device_;
    device_ = new SoundDevice();
    // Either failure returns before enabled_ is set to 1.
    if (device_->Initialize(device) < 0 || device_->SetPrimaryBufferFormat(2, 22050, 16) < 0) {
        // No box: a player without a sound card plays on, silent, and the log says why.
        Log("    SoundManager() ERROR\n");
        Log("WARNING: no sound device: the game runs silent\n");
        return false;
    }
    if (!delayed_.Init(MAX_DELAYED_SOUNDS)) return false;
    enabled_ = 1;
    return true;
}

bool SoundManager::LoadSound(const char* name, const char* wavePath, int bufferCount, int* index)
{
    if (!name) name = "";
    // Without a device there is nothing to load a sound into; the start-up said so once.
    if (!enabled_) return false;
    // A script read again (every new game reads the intro's) finds its sounds loaded: the
    // table keeps one entry per name, so it never fills up with copies.
    const int loaded = FindSound(name);
    if (loaded >= 0) {
        if (index) *index = loaded;
        return true;
    }
    char text[300];
    if (soundCount_ >= MAX_SOUNDS) {
        snprintf(text, sizeof text, "    SoundManager() ERROR: Too Many sounds. File: %s\n", name);
    } else {
        // An out-of-range buffer count falls back to one.
        if (bufferCount < 1 || bufferCount > SOUND_MAX_BUFFERS) bufferCount = 1;
        CSound* sound = nullptr;
        int result = device_ ? device_->CreateSound(&sound, wavePath, SOUND_CTRL_VOLUME | SOUND_CTRL_PAN, bufferCount)
                             : SOUND_NOT_INITIALIZED;
        if (result >= 0 && sound) {
            SoundEntry& entry = sounds_[soundCount_];
            CopyText(entry.name, sizeof entry.name, name);
            // Never started, so the first play is not refused.
            entry.lastStartFrame = SOUND_NEVER_STARTED;
            entry.starts = 0;
            entry.sound = sound;
            if (index) *index = soundCount_;
            ++soundCount_;
            return true;
        }
        snprintf(text, sizeof text, "    SoundManager() ERROR: File: %s\n", name);
    }
    // Both failures are logged, and boxed when the configuration asks; index is left untouched.
    Log("%s", text);
    if (Config && Config->messageBoxErrors) ShowMessageBox("ERROR", text);
    return false;
}

// Linear and case-insensitive; the first match wins.
int SoundManager::FindSound(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < soundCount_; ++i)
        if (StrICmp(sounds_[i].name, name) == 0) return i;
    return -1;
}

int SoundManager::PlayOnBuffer(CSound* sound, bool loop, const Vec3* source, const Vec3* listener, const Vec3* facing)
{
    if (!enabled_ || !sound) return -1;
    float volume = volume_;
    int pan = 0;
    // Position counts only when all three vectors are given; otherwise the master volume plays
    // centred.
    if (source && listener && facing) {
        float positional = 0.0f;
        ComputePositionalVolume(*source, *listener, *facing, &positional, &pan);
        volume *= positional;
    }
    int buffer = -1;
    if (sound->Play(loop ? SOUND_PLAY_LOOPING : 0, EffectVolumeToAttenuation(volume), -1, pan, &buffer) < 0) return -1;
    return buffer;
}

int SoundManager::PlaySound(const char* name, bool loop, float delay, const Vec3* source, const Vec3* listener,
                            const Vec3* facing)
{
    // Only a fully initialized manager with at least one sound plays.
    if (enabled_ != 1 || soundCount_ < 1) return -1;
    int index = FindSound(name);
    if (index < 0) return -1;
    SoundEntry& entry = sounds_[index];
    // A delay over a millisecond is queued and returns -1 even when queued, so a delayed play has
    // no handle; with the queue full it is dropped. Update plays it later unlooped and without
    // position.
    if (delay > 0.001f) {
        if (delayed_.count < MAX_DELAYED_SOUNDS) {
            DelayedSound* request = new DelayedSound{index, delay, &entry};
            if (!delayed_.PushBack(request)) delete request;
        }
        return -1;
    }
    int frame = FrameTimer.GetFrameCount();
    // A refused start changes nothing on the entry.
    if (RepeatRefused(frame, entry.lastStartFrame)) return -1;
    int buffer = PlayOnBuffer(entry.sound, loop, source, listener, facing);
    if (buffer < 0) return -1;
    entry.lastStartFrame = frame;
    ++entry.starts;
    return MakeHandle(index, buffer);
}

int SoundManager::PlayByIndex(int index, bool loop)
{
    if (index < 0 || index >= soundCount_ || !enabled_) return -1;
    SoundEntry& entry = sounds_[index];
    int frame = FrameTimer.GetFrameCount();
    if (RepeatRefused(frame, entry.lastStartFrame)) return -1;
    int buffer = PlayOnBuffer(entry.sound, loop, nullptr, nullptr, nullptr);
    if (buffer < 0) return -1;
    entry.lastStartFrame = frame;
    ++entry.starts;
    return MakeHandle(index, buffer);
}

namespace {
// How many generations fit between the voice digits and the index step.
constexpr unsigned HANDLE_GENERATIONS = SOUND_HANDLE_FACTOR / SOUND_MAX_BUFFERS;
}

int SoundManager::MakeHandle(int index, int voice) const
{
    // The generation is the voice's play count less one, modulo that number: the first play of
    // voice 2 of sound 3 gives 3 * SOUND_HANDLE_FACTOR + 2.
    const unsigned generation = (sounds_[index].sound->VoicePlays(voice) - 1u) % HANDLE_GENERATIONS;
    return index * SOUND_HANDLE_FACTOR + (int)generation * SOUND_MAX_BUFFERS + voice;
}

int SoundManager::VoiceOf(int index, int handle) const
{
    // -1 passes through unchanged for CSound to take as it stands.
    if (handle == -1) return -1;
    // A negative handle, another sound's handle, or one whose voice has been started again since
    // gives -2; after exactly HANDLE_GENERATIONS more plays a handle matches again.
    if (handle < 0 || handle / SOUND_HANDLE_FACTOR != index) return -2;
    const int voice = handle % SOUND_MAX_BUFFERS;
    const unsigned generation = (unsigned)(handle % SOUND_HANDLE_FACTOR / SOUND_MAX_BUFFERS);
    return (sounds_[index].sound->VoicePlays(voice) - 1u) % HANDLE_GENERATIONS == generation ? voice : -2;
}

void SoundManager::StopSound(int index, int handle)
{
    if (index < 0 || index >= soundCount_) return;
    CSound* sound = sounds_[index].sound;
    if (!sound) return;
    const int buffer = VoiceOf(index, handle);
    // A stale handle stops nothing.
    if (buffer < -1) return;
    if (sound->IsSoundPlaying(buffer)) {
        sound->Stop(buffer);
        sound->Reset(buffer);
    }
}

void SoundManager::StopAll()
{
    for (int i = 0; i < soundCount_; ++i) StopSound(i, -1);
}

bool SoundManager::IsPlaying(int index, int handle)
{
    if (index < 0 || index >= soundCount_ || !sounds_[index].sound) return false;
    const int buffer = VoiceOf(index, handle);
    return buffer >= -1 && sounds_[index].sound->IsSoundPlaying(buffer);
}

void SoundManager::SetVolume(float volume)
{
    // Clamped to [0, 1], NaN to 0; every buffer of every loaded sound takes the new attenuation
    // now, and later plays scale from volume_.
    if (!(volume > 0.0f)) volume = 0.0f;
    if (volume > 1.0f) volume = 1.0f;
    volume_ = volume;
    int attenuation = EffectVolumeToAttenuation(volume);
    for (int i = 0; i < soundCount_; ++i) {
        CSound* sound = sounds_[i].sound;
        if (!sound) continue;
        for (int b = 0; b < sound->GetBufferCount(); ++b) sound->SetVolume(attenuation, b);
    }
}

void SoundManager::ClearQueues()
{
    // The list holds raw request pointers, so they are deleted before the list is cleared.
    for (auto* node = delayed_.head; node; node = node->next) delete node->value;
    delayed_.Clear();
}

void SoundManager::Update(float dt)
{
    auto* node = delayed_.head;
    while (node) {
        // next is read before the node can be removed.
        auto* next = node->next;
        DelayedSound* request = node->value;
        request->delay -= dt;
        if (request->delay <= 0.0f) {
            // A play the guard refuses now is dropped, not tried again.
            PlayByIndex(request->index, false);
            delayed_.Remove(request);
            delete request;
        }
        node = next;
    }
    // The repeat guard thus compares only starts made since the last Update, including the delayed
    // ones just started.
    for (int i = 0; i < soundCount_; ++i) sounds_[i].lastStartFrame = SOUND_NEVER_STARTED;
}
