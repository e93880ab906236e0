/*
 * Forwards each setting to the current engine's physics world, which the first call creates if
 * need be, even a getter.
 */
#include "engine/physics/Physics2D.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Vector2 Physics2D::gravity() { return PhysicsWorld::Of(Engine::Current()).gravity(); }
void Physics2D::SetGravity(Vector2 g) { PhysicsWorld::Of(Engine::Current()).SetGravity(g); }
// A real change also refilters the fixtures and overlaps that already exist.
void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::Of(Engine::Current()).IgnoreLayerCollision(a, b, ignore);
}
bool Physics2D::GetIgnoreLayerCollision(int a, int b) { return !PhysicsWorld::Of(Engine::Current()).LayersCollide(a, b); }

}  // namespace engine
