#pragma once
// Everything a plugin needs from the application layer.
//
//   struct MyPlugin {
//       void build(ecs::App& app) {
//           app.init_state(MyState::A);                       // transition order = init order
//           app.add_message<MyMessage>();
//           app.add_observer<MyEvent>(on_my_event);          // void(Ctx&, const MyEvent&)
//           app.add_system(ecs::Schedule::Update, my_system) // void(Ctx&)
//               .run_if(ecs::in_state(MyState::A) && ecs::resource_changed<MyRes>())
//               .after(other_system);
//           app.on_enter(MyState::B, spawn_panel);
//       }
//   };
//   void my_system(ecs::Ctx& c) {
//       c.query<Entity, Transform&, const Speed&, Without<Frozen>>().each(...);
//       c.commands().spawn(Marker{}, Transform{}).set_parent(root);
//       c.commands().trigger(MyEvent{});
//       c.set_state(MyState::B);                             // applies at the next transition
//   }
//
// Platform hooks: Schedule::First (event pump), FixedFirst / FixedLast around
// each fixed step and FixedTime::steps_this_frame (input buffering),
// World::request_exit (window close, interrupt), App::set_render_hook.
#include "engine/ecs/app.h"
#include "engine/ecs/commands.h"
#include "engine/ecs/condition.h"
#include "engine/ecs/hierarchy.h"
#include "engine/ecs/query.h"
#include "engine/ecs/state.h"
#include "engine/ecs/system.h"
#include "engine/ecs/time.h"
#include "engine/ecs/world.h"
