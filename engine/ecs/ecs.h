#pragma once
// Everything a plugin needs from the application layer.
//
//   struct MyPlugin {
//       void build(ecs::App& app) {
//           app.init_state(MyState::A);
//           app.order_states<OtherState, MyState>();          // needed with two or more state types
//           app.add_message<MyMessage>();
//           app.add_observer<MyEvent>(on_my_event);          // void(Ctx&, const MyEvent&[, Entity target])
//           app.add_system(ecs::Schedule::Update, my_system) // void(Ctx&)
//               .run_if(ecs::in_state(MyState::A) && ecs::resource_changed<MyRes>())
//               .after(other_system);
//           app.add_sync_point(ecs::Schedule::Update).after(my_system);  // later systems see its commands
//           app.on_enter(MyState::B, spawn_panel);
//       }
//   };
//   void my_system(ecs::Ctx& c) {
//       c.query<Entity, Transform&, const Speed&, Without<Frozen>>().each(...);
//       c.commands().spawn(Marker{}, Transform{}).set_parent(root);
//       c.commands().trigger(MyEvent{});                     // global
//       c.commands().entity(e).trigger(Hit{}).despawn_children();  // aimed at e
//       c.commands().entity(e).observe<Hit>(on_hit);         // goes when e is despawned
//       c.commands().set_state(MyState::B);                  // applies at the next frame's transition
//       for (Entity gone : c.removed<Marker>()) ...;         // since this system last ran
//   }
//
// Commands apply when their schedule's run ends (or at a sync point). Platform
// hooks: Schedule::First (event pump), App::add_hook (input refresh, fixed-step
// brackets, exit signals), World::request_exit (the one exit request),
// App::set_render_hook.
#include "engine/ecs/app.h"
#include "engine/ecs/commands.h"
#include "engine/ecs/condition.h"
#include "engine/ecs/hierarchy.h"
#include "engine/ecs/query.h"
#include "engine/ecs/state.h"
#include "engine/ecs/system.h"
#include "engine/ecs/time.h"
#include "engine/ecs/visibility.h"
#include "engine/ecs/world.h"
