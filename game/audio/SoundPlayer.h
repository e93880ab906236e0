#pragma once
// The pool shared by the music and the effect player: sources on child objects "Player<i>",
// reused in turn and grown when all are busy, never shrunk. Switching off mutes every source
// without stopping it; the state is kept in the engine's preference store under `Self::kPrefKey`
// (1 off, 0 on; plain integer entry).
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/audio/MonoSingleton.h"

template <class Self, class Source>
class SoundPlayer : public MonoSingleton<Self> {
public:
    std::vector<engine::Ref<Source>> players;
    int currPlayer = 0;
    bool isOn = true;
    std::vector<float> volumes;
    static inline bool inited = false;

    void Init() override {
        engine::DontDestroyOnLoad(this->gameObject());
        players.clear();
        volumes.clear();
        AddPlayer(1);
        currPlayer = 0;
        const int off = engine::PlayerPrefs::Instance().GetInt(Self::kPrefKey, 0);
        engine::Log::Info(std::string(Self::kInitLog) + std::to_string(off));
        if (off == 1) Off();
        inited = true;
    }

    void Start() override {
        if (this == MonoSingleton<Self>::instance && !inited) Init();
    }

    void OnDestroy() override {
        // The pool goes with its object, so a later instance (a new run) initialises afresh.
        if (this == MonoSingleton<Self>::instance) inited = false;
        MonoSingleton<Self>::OnDestroy();
    }

    Source* AddPlayer(float volume) {
        engine::GameObject* child = engine::GameObject::Create("Player" + std::to_string(players.size()), this->gameObject());
        Source* s = child->template AddComponent<Source>();
        players.emplace_back(s);
        volumes.push_back(volume);
        s->SetVolume(isOn ? volume : 0);
        return s;
    }

    Source* Play(engine::AudioClipPtr clip, bool repeat, bool samePlayer, float volume) {
        if (!inited) Init();
        if (samePlayer) {
            for (size_t i = 0; i < players.size(); ++i) {
                Source* s = players[i].get();
                if (s->clip() != clip) continue;
                s->Stop();
                s->Play();
                s->SetVolume(isOn ? volume : 0);
                volumes[i] = volume;
                return s;
            }
        }
        const int n = static_cast<int>(players.size());
        int index = currPlayer % n;
        const int first = index;
        while (players[static_cast<size_t>(index)]->isPlaying()) {
            index = (index + 1) % n;
            if (index == first) {
                AddPlayer(volume);
                index = n;
                break;
            }
        }
        currPlayer = index;
        Source* s = players[static_cast<size_t>(index)].get();
        s->SetLoop(repeat);
        s->SetClip(std::move(clip));
        s->Play();
        s->SetVolume(isOn ? volume : 0);
        volumes[static_cast<size_t>(index)] = volume;
        return s;
    }

    void Stop(const engine::AudioClipPtr& clip) {
        for (const engine::Ref<Source>& s : players)
            if (s->clip() == clip) s->Stop();
    }

    bool IsPlaying(const engine::AudioClipPtr& clip) {
        if (!clip) return false;
        for (const engine::Ref<Source>& s : players)
            if (s->clip() == clip && s->isPlaying()) return true;
        return false;
    }

    void Off() {
        isOn = false;
        Store(1);
        for (const engine::Ref<Source>& s : players) s->SetVolume(0);
    }
    void On() {
        isOn = true;
        Store(0);
        for (size_t i = 0; i < players.size(); ++i) players[i]->SetVolume(volumes[i]);
    }
    // True when the player is on afterwards.
    bool Switch() {
        if (isOn) Off();
        else On();
        return isOn;
    }

private:
    static void Store(int value) {
        engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
        prefs.SetInt(Self::kPrefKey, value);
        prefs.Save();
    }
};
