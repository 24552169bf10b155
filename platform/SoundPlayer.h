#pragma once
// What the game asks of its sound manager (SoundMgr): the world plays, stops and finds its
// effects through it, the settings read its volume, the shell starts it. The manager itself
// (platform/SoundManager.h) is the sound side's and answers all of it; this face of it is the
// core's, so that the world and the settings reach it with no sound library linked. A program
// with no sound (the replay verifier) has none, and the world plays nothing.
//
// Handles and indices are the manager's (see SoundManager.h).

struct Vec3;
class AudioDevice;

class SoundPlayer {
public:
    virtual ~SoundPlayer();

    // Opens the sound package and the output device (or adopts a test's loopback device).
    virtual bool Init(AudioDevice* device = nullptr) = 0;
    virtual bool LoadSound(const char* name, const char* wavePath, int bufferCount, int* index = nullptr) = 0;
    virtual int PlaySound(const char* name, bool loop = false, float delay = 0.0f, const Vec3* source = nullptr,
                          const Vec3* listener = nullptr, const Vec3* facing = nullptr) = 0;
    virtual void StopSound(int index, int handle) = 0;
    virtual void StopAll() = 0;
    virtual bool IsPlaying(int index, int handle) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float GetVolume() const = 0;
    virtual void ClearQueues() = 0;
    virtual void Update(float dt) = 0;
    virtual int FindSound(const char* name) const = 0;
    virtual bool IsEnabled() const = 0;
    virtual AudioDevice* GetAudioDevice() const = 0;
    virtual int TimesStarted(int index) const = 0;
};

// The game's sound manager; empty until the shell makes one, and in a program with no sound.
extern SoundPlayer* SoundMgr;
