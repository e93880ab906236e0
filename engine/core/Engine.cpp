#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

Engine* g_engine = nullptr;

enum ListSlot { kAll, kUpdate, kFixed, kLate };

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Levels and scenes are torn down newest first, so the one to remove is usually the last.
template <class T>
void EraseFromBack(std::vector<T*>& list, T* item) {
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == item) {
            list.erase(list.begin() + static_cast<long>(i));
            return;
        }
}

// Pre-order list of the objects under (and including) root.
void Collect(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (int i = 0; i < root.transform().childCount(); ++i) Collect(*root.transform().GetChild(i)->gameObject(), out);
}

// Lends a cleared vector from a pool and takes it back with its capacity, so that destroying or
// toggling thousands of objects one by one allocates nothing per object. Callbacks may nest
// these calls: each level holds a vector of its own.
template <class T>
class Scratch {
public:
    explicit Scratch(std::vector<std::vector<T>>& pool) : pool_(pool) {
        if (!pool_.empty()) {
            v_ = std::move(pool_.back());
            pool_.pop_back();
        }
    }
    ~Scratch() {
        v_.clear();
        pool_.push_back(std::move(v_));
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::vector<T>& operator*() { return v_; }
    std::vector<T>* operator->() { return &v_; }

private:
    std::vector<std::vector<T>>& pool_;
    std::vector<T> v_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// One frame. The order is the engine's contract with the game; change it only with the game.
void Engine::Frame(float frameSeconds) {
    auto& t = Time::S();

    // 1. Apply a scene change requested during the previous frame.
    ApplySceneChange();

    // 2. Read this frame's input.
    ForEachSystem([](EngineSystem& s) { s.ReadInput(); });

    // 3. Advance the clocks.
    const float unscaled = std::clamp(frameSeconds, 0.0f, Time::kMaximumDeltaTime);
    t.unscaledDeltaTime = unscaled;
    t.deltaTime = unscaled * t.timeScale;
    t.unscaledTime += unscaled;
    t.time += t.deltaTime;
    t.realtime = realTimeFromClock ? SteadySeconds() - realStart_ : t.realtime + unscaled;
    ++t.frameCount;

    // 4. Start for components that have not started.
    StartPending();

    // 5. Fixed steps: FixedUpdate, one physics step, its contact callbacks.
    RunFixedSteps();

    // 6. UI events of this frame's input, then Update.
    ForEachSystem([](EngineSystem& s) { s.UIEvents(); });
    RunUpdate();

    // 7. Due delayed calls, then routines, each in the order they were scheduled.
    RunInvokes();
    routines_.Tick();

    // 8. Animation.
    ForEachSystem([&](EngineSystem& s) { s.Animate(t.deltaTime); });

    // 9. LateUpdate.
    RunLateUpdate();

    // 10. Draw (nothing without a window).
    ForEachSystem([](EngineSystem& s) { s.Draw(); });

    // 11. Objects destroyed this frame go.
    FlushDestroyed();
}
// ---------------------------------------------------------------------------------------------

// Systems may be added or removed during a phase (a module installs itself on first use); the
// ones added take part from the next phase on.
template <class F>
void Engine::ForEachSystem(F&& f) {
    const size_t n = systems_.size();
    for (size_t i = 0; i < n && i < systems_.size(); ++i)
        if (EngineSystem* s = systems_[i]) f(*s);
}

void Engine::AddSystem(EngineSystem* s) { systems_.push_back(s); }

void Engine::RemoveSystem(EngineSystem* s) { std::erase(systems_, s); }

EngineSystem* Engine::AddOwnedSystem(std::unique_ptr<EngineSystem> s) {
    EngineSystem* raw = s.get();
    ownedSystems_.push_back(std::move(s));
    AddSystem(raw);
    return raw;
}

void Engine::RunFrames(int frames, float frameSeconds) {
    for (int i = 0; i < frames && !quitRequested; ++i) Frame(frameSeconds);
}

Engine::Engine() : realStart_(SteadySeconds()), previous_(g_engine) {
    g_engine = this;
    Time::S() = Time::State{};
    active_ = std::make_unique<Scene>();
    active_->name = "";
    persistent_ = std::make_unique<Scene>();
    persistent_->name = "DontDestroyOnLoad";
    templateHolder_ = CreateObject("Templates", nullptr);
    RemoveRoot(templateHolder_);
    AddRoot(templateHolder_, persistent_.get());
    templateHolder_->SetActive(false);
}

Engine::~Engine() {
    // Everything goes with its callbacks, the way a closing application tears down; the systems
    // the engine owns go after the objects that use them.
    DestroyAll(*active_);
    DestroyAll(*persistent_);
    invocations_.clear();
    systems_.clear();
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    g_engine = previous_;
}

Engine& Engine::Current() {
    assert(g_engine && "no engine: create an engine::Engine first");
    return *g_engine;
}

bool Engine::HasCurrent() { return g_engine != nullptr; }

// ---- objects -------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* o = owned.get();
    o->slot_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent) {
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
        if (parent->cache_) parent->cache_->LayoutChanged();
    } else {
        AddRoot(o, active_.get());
        o->activeInHierarchy_ = true;
    }
    return o;
}

GameObject* Engine::CreateTemplate(std::string name) { return CreateObject(std::move(name), templateHolder_); }

void Engine::AddRoot(GameObject* o, Scene* s) {
    o->scene_ = s;
    s->roots_.push_back(o);
}

void Engine::RemoveRoot(GameObject* o) {
    if (!o->scene_) return;
    EraseFromBack(o->scene_->roots_, o);
    o->scene_ = nullptr;
}

std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> out(active_->roots_);
    for (GameObject* r : persistent_->roots_)
        if (r != templateHolder_) out.push_back(r);
    return out;
}

bool Engine::Findable(const Component* c, bool includeInactive) const {
    if (c->destroyed_ || !c->gameObject_) return false;
    if (c->gameObject_->isTemplate()) return false;
    return includeInactive || c->gameObject_->activeInHierarchy_;
}

void Engine::DontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    Transform* t = &o->transform_;
    while (t->parent_) t = t->parent_;
    GameObject* root = t->gameObject();
    if (root->scene_ == persistent_.get()) return;
    RemoveRoot(root);
    AddRoot(root, persistent_.get());
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    RefCopyLog log;
    std::vector<std::pair<ObjectId, Object*>> remap;
    BeginBuild();

    std::function<GameObject*(const GameObject&, GameObject*)> clone = [&](const GameObject& src, GameObject* dstParent) {
        GameObject* g = CreateObject(src.name, dstParent);
        g->tag = src.tag;
        g->layer = src.layer;
        g->activeSelf_ = src.activeSelf_;
        g->activeInHierarchy_ = src.activeSelf_ && (dstParent ? dstParent->activeInHierarchy_ : true);
        g->transform_.localPosition_ = src.transform_.localPosition_;
        g->transform_.localRotation_ = src.transform_.localRotation_;
        g->transform_.localScale_ = src.transform_.localScale_;
        remap.emplace_back(src.id(), g);
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            assert(c->typeInfo_ && c->typeInfo_->clone && "component type cannot be copied from a template");
            // Only the copy itself is logged: the engine's own bookkeeping copies references too.
            RefCopyLog* outer = RefCopyLog::Active();
            RefCopyLog::Active() = &log;
            std::unique_ptr<Component> copy = c->typeInfo_->clone(*c);
            RefCopyLog::Active() = outer;
            remap.emplace_back(c->id(), copy.get());
            g->Attach(std::move(copy), *c->typeInfo_);
        }
        for (Transform* child : src.transform_.children_) clone(*child->gameObject(), g);
        return g;
    };
    GameObject* root = clone(original, parent ? parent->gameObject() : nullptr);
    if (!parent) {
        // A copy of a nested object starts where the original is in the world.
        root->transform_.localPosition_ = original.transform_.position();
        root->transform_.localRotation_ = original.transform_.rotation();
    }

    std::sort(remap.begin(), remap.end(), [](auto& a, auto& b) { return a.first.index < b.first.index; });
    for (RefBase* ref : log.copied) {
        const ObjectId id = ref->id();
        auto it = std::lower_bound(remap.begin(), remap.end(), id.index, [](auto& e, uint32_t i) { return e.first.index < i; });
        if (it != remap.end() && it->first == id) ref->Repoint(it->second->id());
    }
    EndBuild();
    return root;
}

void Engine::Destroy(GameObject* o) {
    if (o && !o->destroyQueued_) {
        o->destroyQueued_ = true;
        destroyObjects_.push_back(Ref<GameObject>(o));
    }
}

void Engine::Destroy(Component* c) {
    if (c && !c->destroyQueued_) {
        c->destroyQueued_ = true;
        destroyComponents_.push_back(Ref<Component>(c));
    }
}

void Engine::DestroyImmediate(GameObject* o) {
    if (!o || o->slot_ == SIZE_MAX) return;
    Scratch<GameObject*> subtree(objectScratch_);
    Collect(*o, *subtree);
    for (GameObject* g : *subtree) g->destroyQueued_ = true;
    if (o->activeInHierarchy_) SetHierarchyActive(*o, false);
    // OnDestroy for every component that woke, then the objects go, children first.
    Scratch<Ref<GameObject>> refs(objectRefScratch_);
    refs->assign(subtree->begin(), subtree->end());
    for (auto& r : *refs) {
        GameObject* g = r.get();
        if (!g) continue;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            c->StopAllCoroutines();
            if (c->awoken_) c->OnDestroy();
            Unregister(c);
        }
    }
    if (Transform* parent = o->transform_.parent_) {
        EraseFromBack(parent->children_, &o->transform_);
        o->transform_.parent_ = nullptr;
        if (ObjectCache* cache = parent->gameObject()->cache_.get()) cache->LayoutChanged();
    } else {
        RemoveRoot(o);
    }
    Free(o);
}

void Engine::DestroyChildrenImmediate(GameObject& parent) {
    // A level's thousands of tiles lie far apart in memory, and each one's teardown waits on its
    // object, its component list and its components in turn: the children next in line are
    // fetched ahead, a stage further each (object, list, components), while this one goes.
    constexpr size_t kObjectAhead = 8, kListAhead = 4, kComponentsAhead = 2;
    // The object is found from its transform without reading it: the transform sits at the same
    // place in every object.
    const ptrdiff_t transformAt = reinterpret_cast<const char*>(&parent.transform_) - reinterpret_cast<const char*>(&parent);
    const std::vector<Transform*>& children = parent.transform_.children_;
    while (!children.empty()) {
        const size_t n = children.size();
        if (n > kObjectAhead) {
            const char* g = reinterpret_cast<const char*>(children[n - 1 - kObjectAhead]) - transformAt;
            for (size_t line = 0; line < sizeof(GameObject); line += 64) __builtin_prefetch(g + line);
        }
        if (n > kListAhead) __builtin_prefetch(children[n - 1 - kListAhead]->gameObject()->components_.data());
        if (n > kComponentsAhead)
            for (const auto& c : children[n - 1 - kComponentsAhead]->gameObject()->components_)
                for (size_t line = 0; line < 256; line += 64) __builtin_prefetch(reinterpret_cast<const char*>(c.get()) + line);
        DestroyImmediate(children.back()->gameObject());
    }
}

void Engine::Free(GameObject* o) {
    for (Transform* c : std::vector<Transform*>(o->transform_.children_)) Free(c->gameObject());
    const size_t slot = o->slot_;
    o->slot_ = SIZE_MAX;
    objects_[slot].reset();
    ++objectHoles_;
}

void Engine::DestroyImmediate(Component* c) {
    if (!c || c->destroyed_) return;
    GameObject* g = c->gameObject_;
    DeactivateComponent(*c, true);
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    Unregister(c);
    auto& list = g->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
    if (g->cache_) g->cache_->ComponentsChanged();
}

void Engine::FlushDestroyed() {
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyImmediate(c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& r : objs)
            if (GameObject* o = r.get()) DestroyImmediate(o);
    }
    // Compact the tables once they are mostly holes; nothing iterates them here.
    auto compact = [](std::vector<Component*>& list, size_t& holes, int slot) {
        if (list.size() < 256 || holes * 2 < list.size()) return;
        size_t w = 0;
        for (Component* c : list)
            if (c) {
                c->slots_[slot] = w;
                list[w++] = c;
            }
        list.resize(w);
        holes = 0;
    };
    compact(all_, holes_[kAll], kAll);
    compact(updates_, holes_[kUpdate], kUpdate);
    compact(fixedUpdates_, holes_[kFixed], kFixed);
    compact(lateUpdates_, holes_[kLate], kLate);
    if (objects_.size() >= 256 && objectHoles_ * 2 >= objects_.size()) {
        size_t w = 0;
        for (auto& o : objects_)
            if (o) {
                o->slot_ = w;
                objects_[w++] = std::move(o);
            }
        objects_.resize(w);
        objectHoles_ = 0;
    }
}

// ---- activation ----------------------------------------------------------------------------

void Engine::Register(Component* c) {
    c->creationSeq_ = ++creationSeq_;
    c->slots_[kAll] = all_.size();
    all_.push_back(c);
    const auto& info = *c->typeInfo_;
    if (info.update) { c->slots_[kUpdate] = updates_.size(); updates_.push_back(c); }
    if (info.fixedUpdate) { c->slots_[kFixed] = fixedUpdates_.size(); fixedUpdates_.push_back(c); }
    if (info.lateUpdate) { c->slots_[kLate] = lateUpdates_.size(); lateUpdates_.push_back(c); }
}

void Engine::Unregister(Component* c) {
    const auto& info = *c->typeInfo_;
    all_[c->slots_[kAll]] = nullptr;
    ++holes_[kAll];
    if (info.update) { updates_[c->slots_[kUpdate]] = nullptr; ++holes_[kUpdate]; }
    if (info.fixedUpdate) { fixedUpdates_[c->slots_[kFixed]] = nullptr; ++holes_[kFixed]; }
    if (info.lateUpdate) { lateUpdates_[c->slots_[kLate]] = nullptr; ++holes_[kLate]; }
}

void Engine::EndBuild() {
    assert(building_ > 0);
    if (--building_ > 0) return;
    // Components may create more while they wake; those join the end of the list.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        Ref<Component> r = deferred_[i];
        if (Component* c = r.get()) ActivateComponent(*c);
    }
    deferred_.clear();
}

void Engine::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    // A class without Start and without per-frame calls has nothing to wait for (a level's
    // thousands of tiles): it counts as started at once.
    const Component::TypeInfo& info = *c.typeInfo_;
    if (!info.start && !info.update && !info.fixedUpdate && !info.lateUpdate) {
        c.started_ = true;
        return;
    }
    c.startQueued_ = true;
    startQueue_.push_back(Ref<Component>(&c));
}

void Engine::ActivateComponent(Component& c) {
    if (c.destroyed_ || !c.gameObject_->activeInHierarchy_) return;
    if (building_ > 0) {
        deferred_.push_back(Ref<Component>(&c));
        return;
    }
    if (!c.awoken_) {
        c.awoken_ = true;
        // Awake may destroy its own component or object at once; only the reference can tell.
        const Ref<Component> self(&c);
        c.Awake();
        if (!self || c.destroyed_ || !c.gameObject_->activeInHierarchy_) return;
    }
    const Ref<Component> self(&c);
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.OnEnable();
        if (!self) return;
    }
    if (c.enabled_ && !c.destroyed_) QueueStart(c);
}

void Engine::DeactivateComponent(Component& c, bool stopRoutines) {
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    if (stopRoutines) c.StopAllCoroutines();
}

void Engine::HierarchyChanged(GameObject& o) {
    const Transform* p = o.transform_.parent_;
    const bool now = o.activeSelf_ && (p ? p->gameObject()->activeInHierarchy_ : true);
    if (now != o.activeInHierarchy_) SetHierarchyActive(o, now);
}

// The whole subtree's flags change first, then the callbacks run in hierarchy order; each
// callback sees the state at its turn, so one that re-toggles an object is not undone.
void Engine::SetHierarchyActive(GameObject& root, bool active) {
    // Pre-order: an object, then its children in order, as far as the flag changes.
    Scratch<GameObject*> changed(objectScratch_);
    Scratch<GameObject*> stack(objectScratch_);
    stack->push_back(&root);
    while (!stack->empty()) {
        GameObject& g = *stack->back();
        stack->pop_back();
        if (g.activeInHierarchy_ == active) continue;
        if (active && !g.activeSelf_) continue;
        g.activeInHierarchy_ = active;
        changed->push_back(&g);
        const auto& children = g.transform_.children_;
        for (size_t i = children.size(); i-- > 0;) stack->push_back(children[i]->gameObject());
    }
    Scratch<Ref<GameObject>> refs(objectRefScratch_);
    refs->assign(changed->begin(), changed->end());
    for (auto& r : *refs) {
        GameObject* g = r.get();
        if (!g || g->activeInHierarchy_ != active) continue;
        Scratch<Ref<Component>> comps(componentRefScratch_);
        for (auto& c : g->components_) comps->emplace_back(c.get());
        for (auto& cr : *comps) {
            Component* c = cr.get();
            if (!c || g->activeInHierarchy_ != active) continue;
            if (active) ActivateComponent(*c);
            else DeactivateComponent(*c, true);
        }
    }
}

// ---- phases --------------------------------------------------------------------------------

void Engine::SetStartOrder(std::type_index type, int order) {
    for (auto& [t, o] : startOrders_)
        if (t == type) {
            o = order;
            return;
        }
    startOrders_.emplace_back(type, order);
}

int Engine::StartOrderOf(const Component& c) const {
    const std::type_index type(typeid(c));
    for (const auto& [t, o] : startOrders_)
        if (t == type) return o;
    return 0;
}

void Engine::StartPending() {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    if (!startOrders_.empty() && queue.size() > 1) {
        std::vector<std::pair<int, Ref<Component>>> keyed;
        keyed.reserve(queue.size());
        for (auto& r : queue) keyed.emplace_back(r ? StartOrderOf(*r.get()) : 0, std::move(r));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) queue[i] = std::move(keyed[i].second);
    }
    for (auto& r : queue) {
        Component* c = r.get();
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || !c->enableCalled_) continue;  // a disabled one queues again when enabled
        c->started_ = true;
        c->Start();
    }
}

void Engine::RunFixedSteps() {
    auto& t = Time::S();
    fixedAccumulator_ += t.deltaTime;
    int steps = 0;
    constexpr double step = Time::kFixedStep;
    while (fixedAccumulator_ >= step - 1e-7 && steps < Time::kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= step;
        ++steps;
        t.fixedTime += step;
        t.inFixedStep = true;
        const size_t n = fixedUpdates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdates_[i];
            if (c && c->started_ && c->enableCalled_) c->FixedUpdate();
        }
        ForEachSystem([](EngineSystem& s) { s.FixedStep(Time::kFixedStep); });
        t.inFixedStep = false;
    }
    if (steps == Time::kMaxFixedStepsPerFrame && fixedAccumulator_ > step) fixedAccumulator_ = 0;  // no spiral
}

void Engine::RunUpdate() {
    const size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates_[i];
        if (c && c->started_ && c->enableCalled_) c->Update();
    }
}

void Engine::RunLateUpdate() {
    const size_t n = lateUpdates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdates_[i];
        if (c && c->started_ && c->enableCalled_) c->LateUpdate();
    }
}

// ---- delayed calls -------------------------------------------------------------------------

void Engine::Schedule(Component* c, const MethodKey& key, std::function<void()> call, float delay, float rate) {
    invocations_.push_back({Ref<Component>(c), c, key, std::move(call), Time::timeAsDouble() + delay, rate, ++invokeSeq_});
}

bool Engine::IsInvoking(const Component* c, const MethodKey* key) const {
    for (auto& i : invocations_)
        if (!i.cancelled && i.owner == c && i.target && (!key || i.key == *key)) return true;
    return false;
}

void Engine::CancelInvoke(const Component* c, const MethodKey* key) {
    for (auto& i : invocations_)
        if (i.owner == c && (!key || i.key == *key)) i.cancelled = true;
}

void Engine::RunInvokes() {
    const double now = Time::timeAsDouble() + 1e-5;  // float frame times: see the routine waits
    std::vector<size_t> due;
    for (size_t i = 0; i < invocations_.size(); ++i)
        if (!invocations_[i].cancelled && invocations_[i].due <= now) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        auto& x = invocations_[a];
        auto& y = invocations_[b];
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    // Calls may schedule or cancel others; entries are addressed by sequence number, not index.
    std::vector<uint64_t> seqs;
    for (size_t i : due) seqs.push_back(invocations_[i].seq);
    for (uint64_t seq : seqs) {
        auto it = std::find_if(invocations_.begin(), invocations_.end(), [seq](auto& i) { return i.seq == seq; });
        if (it == invocations_.end() || it->cancelled) continue;
        if (!it->target) {
            it->cancelled = true;
            continue;
        }
        std::function<void()> call = it->call;
        if (it->rate > 0) it->due += it->rate;
        else it->cancelled = true;
        call();
    }
    std::erase_if(invocations_, [](auto& i) { return i.cancelled || !i.target; });
}

// ---- scenes --------------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneManager::Builder b, int loadFrames) {
    auto it = sceneIndex_.find(name);
    if (it != sceneIndex_.end()) {
        sceneList_[static_cast<size_t>(it->second)] = {name, std::move(b), std::max(1, loadFrames)};
        return;
    }
    sceneIndex_[name] = static_cast<int>(sceneList_.size());
    sceneList_.push_back({name, std::move(b), std::max(1, loadFrames)});
}

std::string Engine::SceneName(int index) const {
    return index >= 0 && index < sceneCount() ? sceneList_[static_cast<size_t>(index)].name : std::string();
}

void Engine::LoadScene(const std::string& name) {
    auto it = sceneIndex_.find(name);
    if (it == sceneIndex_.end()) {
        Log::Error("scene \"" + name + "\" is not registered");
        return;
    }
    pendingLoads_.push_back({it->second, nullptr, 0});
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    auto it = sceneIndex_.find(name);
    if (it == sceneIndex_.end()) {
        Log::Error("scene \"" + name + "\" is not registered");
        return op;  // never completes, as a load of a missing scene would not
    }
    // One scene change at a time: a second background load would rebuild the scene a few frames
    // after the first one appeared. The later request is dropped; its operation never completes.
    for (const PendingLoad& p : pendingLoads_)
        if (p.op) {
            Log::Warning("scene \"" + name + "\" not loaded: a background load of \"" +
                         sceneList_[static_cast<size_t>(p.index)].name + "\" is under way");
            return op;
        }
    pendingLoads_.push_back({it->second, op, 0});
    return op;
}

void Engine::ApplySceneChange() {
    if (pendingLoads_.empty()) return;
    // An immediate load wins over background ones requested before it.
    for (size_t i = pendingLoads_.size(); i-- > 0;) {
        if (!pendingLoads_[i].op) {
            const int index = pendingLoads_[i].index;
            pendingLoads_.erase(pendingLoads_.begin(), pendingLoads_.begin() + static_cast<long>(i) + 1);
            ActivateScene(index);
            return;
        }
    }
    PendingLoad& p = pendingLoads_.front();
    const int frames = sceneList_[static_cast<size_t>(p.index)].loadFrames;
    p.framesDone = std::min(p.framesDone + 1, frames);
    p.op->progress = 0.9f * static_cast<float>(p.framesDone) / static_cast<float>(frames);
    if (p.framesDone < frames || !p.op->allowSceneActivation) return;
    auto op = p.op;
    const int index = p.index;
    pendingLoads_.erase(pendingLoads_.begin());
    ActivateScene(index);
    op->progress = 1.0f;
    op->isDone = true;
}

void Engine::DestroyAll(Scene& scene) {
    // OnDestroy may create objects; they go too, within reason.
    for (int round = 0; round < 8 && !scene.roots_.empty(); ++round)
        for (GameObject* r : std::vector<GameObject*>(scene.roots_.rbegin(), scene.roots_.rend())) DestroyImmediate(r);
    for (GameObject* r : scene.roots_) r->scene_ = nullptr;
    scene.roots_.clear();
}

void Engine::ActivateScene(int index) {
    DestroyAll(*active_);
    // Requests aimed at the old scene's objects are void now; those that callbacks of the teardown
    // made for survivors still take effect at the end of the frame.
    std::erase_if(destroyObjects_, [](const Ref<GameObject>& r) { return !r; });
    auto& entry = sceneList_[static_cast<size_t>(index)];
    active_ = std::make_unique<Scene>();
    active_->name = entry.name;
    active_->buildIndex = index;
    startOrders_.clear();  // the scene's wiring sets its own
    BeginBuild();
    entry.builder(*active_);
    EndBuild();
    ++sceneLoads_;
    sceneLoaded.Invoke(*active_);
}

// ---- resources -----------------------------------------------------------------------------

void Engine::RegisterResource(const std::string& path, std::function<void(GameObject&)> builder) {
    for (auto& r : resources_)
        if (r.path == path) {
            if (GameObject* old = r.built.get()) DestroyImmediate(old);
            r.builder = std::move(builder);
            r.built = nullptr;
            return;
        }
    resources_.push_back({path, std::move(builder), nullptr});
}

bool Engine::HasResource(const std::string& path) const {
    return std::any_of(resources_.begin(), resources_.end(), [&](auto& r) { return r.path == path; });
}

GameObject* Engine::LoadResource(const std::string& path) {
    for (auto& r : resources_) {
        if (r.path != path) continue;
        if (GameObject* built = r.built.get()) return built;
        const size_t slash = path.rfind('/');
        GameObject* root = CreateTemplate(slash == std::string::npos ? path : path.substr(slash + 1));
        r.built = root;
        r.builder(*root);
        return root;
    }
    return nullptr;
}

std::vector<std::string> Engine::ListResources(const std::string& folder) const {
    std::vector<std::string> out;
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (auto& r : resources_)
        if (r.path.compare(0, prefix.size(), prefix) == 0) out.push_back(r.path);
    return out;
}

// ---- SceneManager --------------------------------------------------------------------------

void SceneManager::Register(const std::string& name, Builder builder, int loadFrames) {
    Engine::Current().RegisterScene(name, std::move(builder), loadFrames);
}
bool SceneManager::Has(const std::string& name) { return Engine::Current().HasScene(name); }
int SceneManager::sceneCountInBuildSettings() { return Engine::Current().sceneCount(); }
std::string SceneManager::NameOf(int buildIndex) { return Engine::Current().SceneName(buildIndex); }
void SceneManager::LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }
void SceneManager::LoadScene(int buildIndex) { Engine::Current().LoadScene(Engine::Current().SceneName(buildIndex)); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    return Engine::Current().LoadSceneAsync(name);
}
Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }
Event<Scene&>& SceneManager::sceneLoaded() { return Engine::Current().sceneLoaded; }

RefCopyLog*& RefCopyLog::Active() {
    static RefCopyLog* active = nullptr;
    return active;
}

}  // namespace engine
