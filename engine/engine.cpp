// The application layer: ECS, platform, renderer and physics live in the sub-folders.
namespace brennic::engine {
int engine_anchor = 0;
}
