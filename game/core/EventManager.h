#pragma once
// Named events for the whole application. Listeners are scene objects, which get the event as a
// message of the same name (see MessageReceiver), or handler functions called with the event's data.
// Events are triggered at once, or queued and delivered by a per-frame updater; the queue is the
// only part that other threads may touch, every other call belongs to the main thread.
//
// The manager lives as long as its updater "EventManagerUpdater", which survives scene loads; when
// that updater is gone (the engine that ran it was torn down) the next Instance() starts afresh.
#include <any>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/core/EventHandler.h"
#include "game/core/MyEvent.h"
#include "game/core/Updater.h"

namespace VexoTools::Common {

class EventManager {
public:
    static inline std::unique_ptr<EventManager> instance;
    static EventManager* Instance();

    bool LimitQueueProcesing = false;  // bound the work of one frame's queue processing
    float QueueProcessTime = 0;        // the bound: seconds of accumulated frame time

    bool AddListener(engine::GameObject* listener, const std::string& eventName);
    bool AddListener(const EventHandler& listener, const std::string& eventName);
    bool DetachListener(engine::GameObject* listener, const std::string& eventName);
    bool DetachListener(const EventHandler& listener, const std::string& eventName);
    void DetachListeners(const std::string& eventName);

    bool TriggerEvent(const std::string& eventName) { return TriggerEvent(eventName, std::any()); }
    bool TriggerEvent(const std::string& eventName, const std::any& data);
    // Safe from any thread; the event is delivered on the main thread by the next queue processing.
    bool QueueEvent(const std::string& eventName, std::any data);

    // One frame's share of the queue; the updater calls it every frame.
    void ProcessQueue();
    size_t queuedCount() const;

    EventManager() = default;
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

private:
    bool HasEvent(const std::string& eventName) const;  // caller holds tablesMutex_

    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> m_listenerTable;
    std::map<std::string, std::vector<EventHandler>> m_listenerTable2;
    // Writers of the tables are on the main thread; QueueEvent reads them from any thread.
    mutable std::mutex tablesMutex_;

    // The queue of every manager, and its lock: m_eventQueue is the only way to reach `queue`.
    static inline std::deque<MyEvent> queue;
    static inline std::mutex queueMutex_;
    struct LockedQueue {
        void Push(MyEvent e);
        bool Pop(MyEvent& out);
        size_t Count() const;
        void Clear();
    } m_eventQueue;

    engine::Ref<Updater> updater_;
};

}  // namespace VexoTools::Common
