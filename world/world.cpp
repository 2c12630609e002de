// The world model: addresses, records, the world store and the cave generator live in the sub-folders.
namespace brennic {
int world_anchor = 0;
}
