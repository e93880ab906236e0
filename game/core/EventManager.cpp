/*
 * Delivers named events to two kinds of listener, GameObjects and EventHandlers, either at once
 * through TriggerEvent or later through QueueEvent. Queued events wait in arrival order until the
 * updater made in Instance calls ProcessQueue, which passes each one to TriggerEvent. The listener
 * tables and the queue have separate locks, and listeners run with neither held.
 */
#include "game/core/EventManager.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/MessageReceiver.h"

namespace VexoTools::Common {

void EventManager::LockedQueue::Push(MyEvent e) {
    std::lock_guard lock(queueMutex_);
    queue.push_back(std::move(e));
}

// Tests and removes under one lock, so no other thread can empty the queue in between. On false,
// out is left as it was.
bool EventManager::LockedQueue::Pop(MyEvent& out) {
    std::lock_guard lock(queueMutex_);
    if (queue.empty()) return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

size_t EventManager::LockedQueue::Count() const {
    std::lock_guard lock(queueMutex_);
    return queue.size();
}

void EventManager::LockedQueue::Clear() {
    std::lock_guard lock(queueMutex_);
    queue.clear();
}

EventManager* EventManager::Instance() {
    // The manager is reused only while it has its updater, since nothing else here drains the
    // queue. Otherwise a new one replaces it, and the old listeners and queued events are dropped.
    if (instance && instance->updater_) return instance.get();
    instance.reset();
    instance = std::make_unique<EventManager>();
    EventManager* self = instance.get();
    // The callback holds a plain pointer to the manager, so the manager must not be replaced while
    // this updater still runs.
    Updater* u = Updater::CreateUpdater([self] { self->ProcessQueue(); }, "EventManagerUpdater", 0);
    // At once rather than at the updater's Start, so a scene change in this very frame keeps it.
    engine::DontDestroyOnLoad(u->gameObject());
    self->updater_ = u;
    return self;
}

EventManager::~EventManager() {
    {
        std::lock_guard lock(tablesMutex_);
        m_listenerTable.clear();
        m_listenerTable2.clear();
    }
    m_eventQueue.Clear();
}

namespace {

std::string TypeName(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : t.name();
    // The demangled name is allocated with malloc and has to be freed here; freeing null after a
    // failure does nothing.
    std::free(d);
    return out;
}

const char* const kAddFailed = "Event Manager: AddListener failed due to no listener or event name specified.";

void LogDuplicate(const std::string& typeName, const std::string& eventName) {
    engine::Log::Info("Event Manager: Listener: " + typeName + " is already in list for event: " + eventName);
}

}  // namespace

bool EventManager::AddListener(engine::GameObject* listener, const std::string& eventName) {
    if (!listener || eventName.empty()) {
        engine::Log::Info(kAddFailed);
        return false;
    }
    std::lock_guard lock(tablesMutex_);
    // Creates the list on an event's first registration; from then on HasEvent knows the event.
    auto& list = m_listenerTable[eventName];
    if (std::find(list.begin(), list.end(), listener) != list.end()) {
        LogDuplicate("GameObject", eventName);
        return false;
    }
    list.emplace_back(listener);
    return true;
}

bool EventManager::AddListener(const EventHandler& listener, const std::string& eventName) {
    if (!listener || eventName.empty()) {
        engine::Log::Info(kAddFailed);
        return false;
    }
    std::lock_guard lock(tablesMutex_);
    auto& list = m_listenerTable2[eventName];
    // Handlers match by identity, so a caller that wants to detach a function handler later must
    // keep a copy of it.
    if (std::find(list.begin(), list.end(), listener) != list.end()) {
        LogDuplicate("EventHandler", eventName);
        return false;
    }
    list.push_back(listener);
    return true;
}

bool EventManager::DetachListener(engine::GameObject* listener, const std::string& eventName) {
    std::lock_guard lock(tablesMutex_);
    auto it = m_listenerTable.find(eventName);
    if (it == m_listenerTable.end() || !listener) return false;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), listener);
    if (pos == list.end()) return false;
    // The table entry stays even when its list becomes empty; only DetachListeners removes it.
    list.erase(pos);
    return true;
}

bool EventManager::DetachListener(const EventHandler& listener, const std::string& eventName) {
    std::lock_guard lock(tablesMutex_);
    auto it = m_listenerTable2.find(eventName);
    if (it == m_listenerTable2.end() || !listener) return false;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), listener);
    if (pos == list.end()) return false;
    list.erase(pos);
    return true;
}

void EventManager::DetachListeners(const std::string& eventName) {
    std::lock_guard lock(tablesMutex_);
    m_listenerTable.erase(eventName);
    m_listenerTable2.erase(eventName);
}

// Takes no lock itself; QueueEvent calls it with tablesMutex_ held. It tests for a table entry,
// not for a live listener, so an event whose last listener was detached still counts.
bool EventManager::HasEvent(const std::string& eventName) const {
    return m_listenerTable.count(eventName) != 0 || m_listenerTable2.count(eventName) != 0;
}

bool EventManager::TriggerEvent(const std::string& eventName, const std::any& data) {
    // Listeners may add or detach listeners while they run: each list is walked as it stood when
    // the event was triggered.
    bool hasObjects = false, hasHandlers = false;
    std::vector<engine::Ref<engine::GameObject>> objects;
    std::vector<EventHandler> handlers;
    {
        // The lock covers only the copying. Listeners run after it is released, so they can call
        // AddListener or DetachListener without blocking on it.
        std::lock_guard lock(tablesMutex_);
        if (auto it = m_listenerTable.find(eventName); it != m_listenerTable.end()) {
            hasObjects = true;
            objects = it->second;
        }
        if (auto it = m_listenerTable2.find(eventName); it != m_listenerTable2.end()) {
            hasHandlers = true;
            handlers = it->second;
        }
    }
    for (auto& ref : objects) {
        engine::GameObject* go = ref.get();
        if (!go) continue;  // destroyed since it registered
        engine::Log::Info("Trigger event " + eventName + " at " + go->name);
        // References are collected first because a receiver may add or destroy components while
        // the loop runs; one that is gone gives null, fails the cast and is skipped.
        std::vector<engine::Ref<engine::Component>> comps;
        for (auto& c : go->components()) comps.emplace_back(c.get());
        for (auto& cr : comps)
            if (auto* receiver = dynamic_cast<MessageReceiver*>(cr.get())) receiver->ReceiveMessage(eventName, data);
    }
    // Handlers run after all the objects, in the order they were added.
    for (auto& h : handlers) {
        engine::Log::Info("Trigger event " + eventName + " at " + h.ToString());
        h(data);
    }
    if (!hasObjects && !hasHandlers) {
        engine::Log::Info("Event Manager: Event \"" + eventName + "\" triggered has no listeners!");
        return false;
    }
    return true;
}

bool EventManager::QueueEvent(const std::string& eventName, std::any data) {
    {
        // Released before the push, so the two locks are never held together here.
        std::lock_guard lock(tablesMutex_);
        if (!HasEvent(eventName)) {
            engine::Log::Info("EventManager: QueueEvent failed due to no listeners for event: " + eventName);
            return false;
        }
    }
    m_eventQueue.Push(MyEvent(eventName, std::move(data)));
    return true;
}

size_t EventManager::queuedCount() const { return m_eventQueue.Count(); }

void EventManager::ProcessQueue() {
    float elapsed = 0;
    MyEvent e;
    while (true) {
        // Checked before Pop, so an event that has to wait stays in the queue. With a limit of 0
        // or more, elapsed starts too low to stop the first event.
        if (LimitQueueProcesing && elapsed > QueueProcessTime) return;  // the rest waits for the next frame
        if (!m_eventQueue.Pop(e)) return;
        // A listener that fails freezes the game so the fault is seen, and the queue goes on.
        auto fail = [&](const std::string& message, const std::string& fullText) {
            engine::Log::Error("Error while Dequeue");
            engine::Log::Error("Event: " + e.name);
            engine::Log::Error("Exception " + message);
            engine::Log::Error("Exception " + fullText);
            engine::Log::Error("Count " + std::to_string(m_eventQueue.Count()));
            engine::Time::SetTimeScale(0);
        };
        try {
            // An exception skips the remaining listeners of this event only; the loop then goes on
            // to the next event.
            TriggerEvent(e.name, e.data);
        } catch (const std::exception& ex) {
            // typeid on the reference yields the thrown object's actual type, so the log names the
            // derived exception.
            fail(ex.what(), TypeName(typeid(ex)) + ": " + ex.what());
        } catch (...) {
            fail("unknown error", "unknown error");
        }
        // The budget counts one frame time per event, not measured work: with a limit of 0.05 and
        // a deltaTime of 0.02, the sum passes the limit after three events (0.06) and the fourth
        // waits.
        if (LimitQueueProcesing) elapsed += engine::Time::deltaTime();
    }
}

}  // namespace VexoTools::Common
