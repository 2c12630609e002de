/*
 * Mirrors the entities that carry a Node into a flat Tree, lays that tree out and hands its draw
 * list to the painter. Keyboard input first edits the focused TextInput components; the layout
 * system then compares fingerprints and change flags with the last run and either patches the tree
 * or rebuilds it from the components. Results go back to the world as ComputedNode. UiState links
 * the steps: it maps entity bits to tree nodes and keeps paragraphs and root order across
 * rebuilds. Drawing reads the tree as the last layout run left it.
 */
#include "engine/ui/plugin.h"

#include <algorithm>

#include "engine/platform/input.h"
#include "engine/ui/painter.h"
#include "engine/ui/text_edit.h"

namespace brennic::ui {

namespace {

// Splits a key of node_of back into an entity: the low 32 bits fill the first field, the high 32
// bits the second.
ecs::Entity entity_of(uint64_t bits) { return ecs::Entity{uint32_t(bits), uint32_t(bits >> 32)}; }

// Order-independent fingerprint of a set of entities: catches spawns and despawns.
uint64_t mix(uint64_t bits) {
    // Scrambling keeps different sets from adding up alike: unmixed, {1, 4} and {2, 3} both give
    // 5. Zero stays zero, so the sum is compared together with a count.
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdull;
    bits ^= bits >> 33;
    return bits;
}

template <class T>
void fingerprint(ecs::Ctx& c, uint64_t& sum, size_t& count) {
    sum = 0;
    count = 0;
    c.query<ecs::Entity, ecs::With<T>>().each([&](ecs::Entity e) {
        sum += mix(e.bits());
        ++count;
    });
}

template <class T>
bool any_changed(ecs::Ctx& c) {
    return !c.query<ecs::Changed<T>>().empty();
}

// The spans of a text entity: its own text, then its TextSpan children in order.
std::vector<Span> spans_of(ecs::Ctx& c, ecs::Entity e, const Text& text) {
    // The entity's own text is the first span even when it is empty; children without a TextSpan
    // are passed over.
    std::vector<Span> spans{{text.text, text.font, text.colour}};
    if (const auto* children = c.get<ecs::Children>(e)) {
        for (ecs::Entity child : children->entities) {
            if (const auto* span = c.get<TextSpan>(child)) spans.push_back({span->text, span->font, span->colour});
        }
    }
    return spans;
}

// Returns the same Paragraph for an entity until rebuild drops it. The tree node shares the
// pointer, so assigning new spans here changes the node's text without touching the tree.
std::shared_ptr<Paragraph>& paragraph_of(UiState& st, ecs::Entity e) {
    auto& p = st.paragraphs[e.bits()];
    if (!p) p = std::make_shared<Paragraph>();
    return p;
}

// A component that is absent leaves the default in place, so calling this again after a removal
// also resets the look.
Visual visual_of(ecs::Ctx& c, ecs::Entity e) {
    Visual v;
    if (const auto* bg = c.get<BackgroundColour>(e)) v.background = bg->colour;
    if (const auto* b = c.get<BorderColour>(e)) v.border = {b->left, b->right, b->top, b->bottom};
    if (const auto* z = c.get<GlobalZ>(e)) v.global_z = z->z;
    if (const auto* vis = c.get<Visibility>(e)) v.hidden = *vis == Visibility::Hidden;
    return v;
}

// Builds what the field shows, leaving the component alone: the composition is spliced into a copy
// of the value at the caret. With value "abcd", caret 2, composition "xy" and cursor 1, the text
// is "abxycd", the composition spans 2 to 4 and the caret is at 3.
InputContent input_content(UiState& st, ecs::Entity e, const TextInput& input) {
    std::string value = input.value;
    uint32_t caret = input.caret;
    // The stored caret may lie past the end, as its default does; the insert below would throw for
    // such a position.
    LineEdit{value, caret}.clamp();
    InputContent content;
    content.focused = input.focused;
    content.composition_begin = caret;
    content.composition_end = caret + uint32_t(input.composition.size());
    // The caret sits inside the composition at its cursor (counted in code points).
    uint32_t inner = 0;
    // Turns a cursor in code points into a byte offset: after a two-byte first character, cursor 1
    // gives 2. A cursor beyond the composition stops at its end.
    for (int n = 0; n < input.composition_cursor && inner < input.composition.size(); ++n) {
        size_t i = inner;
        next_code_point(input.composition, i);
        inner = uint32_t(i);
    }
    content.caret = caret + inner;
    value.insert(caret, input.composition);
    auto& p = paragraph_of(st, e);
    p->assign({{std::move(value), input.font, input.colour}}, LineBreak::NoWrap);
    content.paragraph = p;
    return content;
}

// Adds a node before its children, since they need its id as parent. A node shows one kind of
// content; with several present, Text wins over ImageNode, and ImageNode over TextInput.
void add_node(ecs::Ctx& c, UiState& st, ecs::Entity e, const Node& node, NodeId parent) {
    NodeId id = st.tree.add(node, parent);
    st.node_of[e.bits()] = id;
    TreeNode& n = st.tree.node(id);
    n.key = e.bits();
    n.visual = visual_of(c, e);
    if (const auto* text = c.get<Text>(e)) {
        auto& p = paragraph_of(st, e);
        p->assign(spans_of(c, e, *text), text->line_break, text->justify);
        st.tree.set_text(id, p);
    } else if (const auto* image = c.get<ImageNode>(e)) {
        ImageContent content;
        content.colour = image->colour;
        if (image->path.empty()) {
            // The cell is position and size, the source its two corners: a cell of (32, 0, 16, 16)
            // becomes (32, 0, 48, 16) with size 16 by 16.
            glm::uvec4 cell = image->layout.cell(image->index);
            content.texture = image->texture;
            content.source = {float(cell.x), float(cell.y), float(cell.x + cell.z), float(cell.y + cell.w)};
            content.size = {float(cell.z), float(cell.w)};
        } else {
            content.path = image->path;
            // A finished load makes layout_system rebuild, so the size is asked for again then.
            if (st.images) content.size = st.images->size(image->path);
        }
        st.tree.set_image(id, content);
    } else if (const auto* input = c.get<TextInput>(e)) {
        st.tree.set_input(id, input_content(st, e, *input));
    }
    if (const auto* children = c.get<ecs::Children>(e)) {
        // Copied: adding nodes does not change the world, but keep the walk independent of it.
        std::vector<ecs::Entity> kids = children->entities;
        for (ecs::Entity child : kids) {
            // A child without a Node, such as a TextSpan, is skipped along with everything below
            // it.
            if (const Node* k = c.get<Node>(child)) add_node(c, st, child, *k, id);
        }
    }
}

void rebuild(ecs::Ctx& c, UiState& st) {
    st.tree.clear();
    st.node_of.clear();
    std::vector<std::pair<uint64_t, ecs::Entity>> roots;
    std::vector<ecs::Entity> fresh;
    c.query<ecs::Entity, ecs::With<Node>, const ecs::Parent*>().each([&](ecs::Entity e, const ecs::Parent* parent) {
        // An entity is a root when it has no parent or its parent has no Node.
        if (parent && c.get<Node>(parent->entity)) return;
        auto found = st.root_order.find(e.bits());
        if (found == st.root_order.end()) {
            fresh.push_back(e);
        } else {
            roots.emplace_back(found->second, e);
        }
    });
    // New roots go on top, in the order of their ids.
    std::sort(fresh.begin(), fresh.end(), [](ecs::Entity a, ecs::Entity b) { return a.index < b.index; });
    // Known roots keep their number and new ones get higher numbers, so a rebuild does not
    // reshuffle overlapping panels. With roots 3 and 7 known and the counter at 8, a new root
    // becomes 8 and is added last.
    for (ecs::Entity e : fresh) roots.emplace_back(st.next_root_order++, e);
    std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    st.root_order.clear();
    for (const auto& [order, e] : roots) st.root_order[e.bits()] = order;

    // Refills node_of, which the cleanup below checks; run before this loop, it would drop all
    // paragraphs, as node_of was cleared above.
    for (const auto& [order, e] : roots) add_node(c, st, e, *c.get<Node>(e), no_node);
    // Paragraphs of entities that are gone are dropped.
    std::erase_if(st.paragraphs, [&](const auto& entry) { return !st.node_of.contains(entry.first); });
    ++st.rebuilds;
}

// Applies changes that leave the tree's shape alone; false when the tree must be built anew.
bool update_in_place(ecs::Ctx& c, UiState& st, bool& relayout) {
    // Sets relayout to true where needed but never clears it, so a viewport change found by the
    // caller is kept.
    bool ok = true;
    c.query<ecs::Entity, const Node&, ecs::Changed<Node>>().each([&](ecs::Entity e, const Node& node) {
        auto found = st.node_of.find(e.bits());
        // A changed Node that the tree does not know cannot be patched in.
        if (found == st.node_of.end()) {
            ok = false;
        } else if (!(st.tree.node(found->second).style == static_cast<const Style&>(node))) {
            // Copies just the Style part of the Node. The comparison above spares a layout run
            // when a component was touched but its style is the same.
            st.tree.node(found->second).style = node;
            relayout = true;
        }
    });
    if (!ok) return false;
    auto retext = [&](ecs::Entity e) {
        auto found = st.node_of.find(e.bits());
        const Text* text = c.get<Text>(e);
        if (found == st.node_of.end() || !text) return;
        // The result of assign decides whether a new layout is needed, so rewriting identical text
        // costs none.
        if (paragraph_of(st, e)->assign(spans_of(c, e, *text), text->line_break, text->justify)) relayout = true;
    };
    c.query<ecs::Entity, ecs::With<Text>, ecs::Changed<Text>>().each([&](ecs::Entity e) { retext(e); });
    c.query<ecs::Changed<TextSpan>, const ecs::Parent&>().each([&](const ecs::Parent& p) { retext(p.entity); });
    // Visuals do not ask for a layout: they move nothing, and the next draw list takes them from
    // the tree.
    auto revisual = [&](ecs::Entity e) {
        auto found = st.node_of.find(e.bits());
        if (found != st.node_of.end()) st.tree.node(found->second).visual = visual_of(c, e);
    };
    c.query<ecs::Entity, ecs::Changed<BackgroundColour>>().each(revisual);
    c.query<ecs::Entity, ecs::Changed<BorderColour>>().each(revisual);
    c.query<ecs::Entity, ecs::Changed<Visibility>>().each(revisual);
    bool restack = any_changed<GlobalZ>(c);  // a stacking change moves nodes between groups
    return !restack;
}

// Walks node_of rather than a query, so inserting a missing ComputedNode does not happen in the
// middle of a query's iteration.
void write_computed(ecs::Ctx& c, UiState& st) {
    for (const auto& [bits, id] : st.node_of) {
        const TreeNode& n = st.tree.node(id);
        ComputedNode computed{n.rect, n.content_box, n.displayed};
        ecs::Entity e = entity_of(bits);
        if (auto* existing = c.get_mut<ComputedNode>(e)) {
            *existing = computed;
        } else {
            c.world().insert(e, computed);
        }
    }
}

bool ctrl_held(const platform::InputState& input) {
    return input.held(platform::InputKey::key(SDL_SCANCODE_LCTRL)) ||
           input.held(platform::InputKey::key(SDL_SCANCODE_RCTRL));
}

bool pressed(const platform::InputState& input, SDL_Scancode key) {
    return input.went_down(platform::InputKey::key(key));
}

}  // namespace

UiPlugin::UiPlugin(std::shared_ptr<TextShaper> shaper, std::shared_ptr<ImageLoader> images)
    : shaper_(std::move(shaper)), images_(std::move(images)) {}

void UiPlugin::build(ecs::App& app) {
    UiState state;
    state.shaper = shaper_;
    // Without a loader from the caller a fresh one is made, so file images work either way. The
    // shaper has no such fallback and must not be null, as layout_system dereferences it.
    state.images = images_ ? images_ : std::make_shared<ImageLoader>();
    app.insert_resource(std::move(state));
    app.init_resource<UiViewport>();
    app.add_message<TextInputSubmit>();
    app.add_system(ecs::Schedule::Update, text_input_system, "ui::text_input_system").in_set(text_input_set);
    app.add_system(ecs::Schedule::PostUpdate, layout_system, "ui::layout_system").in_set(layout_set);
}

void text_input_system(ecs::Ctx& c) {
    const auto* input = c.try_res<platform::InputState>();
    if (!input) return;
    // Collected first, so the edits and messages below happen outside the query.
    std::vector<ecs::Entity> fields;
    c.query<ecs::Entity, const TextInput&>().each([&](ecs::Entity e, const TextInput& t) {
        if (t.focused) fields.push_back(e);
    });
    const bool paste = ctrl_held(*input) && pressed(*input, SDL_SCANCODE_V);
    const bool enter = pressed(*input, SDL_SCANCODE_RETURN) || pressed(*input, SDL_SCANCODE_KP_ENTER);
    for (ecs::Entity e : fields) {
        const TextInput& now = *c.get<TextInput>(e);
        std::string value = now.value;
        uint32_t caret = now.caret;
        LineEdit edit{value, caret};
        edit.clamp();
        // Typed text first, then the editing keys of the same frame.
        edit.insert(input->text());
        // While an input method is composing, the editing keys, paste and Enter are not applied to
        // the field.
        const bool composing = !input->composition().empty();
        if (!composing) {
            if (pressed(*input, SDL_SCANCODE_BACKSPACE)) edit.backspace();
            if (pressed(*input, SDL_SCANCODE_LEFT)) edit.left();
            if (pressed(*input, SDL_SCANCODE_RIGHT)) edit.right();
            if (pressed(*input, SDL_SCANCODE_HOME)) edit.home();
            if (pressed(*input, SDL_SCANCODE_END)) edit.end();
            if (paste) {
                if (const auto* clip = c.try_res<UiClipboard>(); clip && clip->clipboard) {
                    if (auto text = clip->clipboard->text()) edit.insert(*text);
                }
            }
        }
        // Takes mutable access only on a real difference, because a changed TextInput forces a
        // full rebuild in layout_system. A new field holding "abc" differs once: its default caret
        // is clamped to 3 and written back.
        if (value != now.value || caret != now.caret || input->composition() != now.composition ||
            input->composition_cursor() != now.composition_cursor) {
            TextInput& field = *c.get_mut<TextInput>(e);
            field.value = value;
            field.caret = caret;
            field.composition = input->composition();
            field.composition_cursor = input->composition_cursor();
        }
        // Carries the edited value, including text typed in this same frame. The field itself is
        // not emptied here.
        if (enter && !composing) c.write(TextInputSubmit{e, value});
    }
}

// A component taken off a node (not by despawning it) changes what is drawn or laid out.
template <class... T>
bool any_removed(ecs::Ctx& c) {
    // Folds with | instead of ||, so each type is queried even after one has reported a removal.
    return (... | !c.removed<T>().empty());
}

void layout_system(ecs::Ctx& c) {
    UiState& st = c.res_mut<UiState>();
    const UiViewport* viewport = c.try_res<UiViewport>();
    const glm::vec2 size = viewport ? viewport->size : glm::vec2(1280.0f, 720.0f);

    uint64_t node_sum = 0, span_sum = 0;
    size_t node_count = 0, span_count = 0;
    fingerprint<Node>(c, node_sum, node_count);
    fingerprint<TextSpan>(c, span_sum, span_count);
    // Spawns, despawns, reparenting and changes to images or text fields are not patched in place;
    // they lead to a rebuild.
    bool must_rebuild = node_sum != st.node_sum || node_count != st.node_count || span_sum != st.span_sum ||
                        span_count != st.span_count || any_changed<ecs::Children>(c) ||
                        any_changed<ecs::Parent>(c) || any_changed<ImageNode>(c) || any_changed<TextInput>(c) ||
                        any_removed<Text, ImageNode, TextInput, BackgroundColour, BorderColour, GlobalZ, Visibility>(c);
    if (st.images && st.images->take_finished()) must_rebuild = true;
    // The stored size starts at (-1, -1), so the first run lays out for any real viewport.
    bool relayout = size != st.laid_out_viewport;
    // May have applied some changes before returning false; that does no harm, as rebuild starts
    // again from the components.
    if (!must_rebuild) must_rebuild = !update_in_place(c, st, relayout);
    if (must_rebuild) {
        rebuild(c, st);
        relayout = true;
    }
    st.node_sum = node_sum, st.span_sum = span_sum, st.node_count = node_count, st.span_count = span_count;
    // Changes of colour or visibility alone end here: they are already in the tree, and
    // ComputedNode stays valid.
    if (!relayout) return;
    st.tree.compute_layout(size, *st.shaper);
    st.laid_out_viewport = size;
    ++st.layouts;
    write_computed(c, st);
}

void draw(const ecs::World& world, Painter& painter) {
    const UiState* st = world.try_resource<UiState>();
    if (!st) return;
    const UiViewport* viewport = world.try_resource<UiViewport>();
    // Scratch storage reused between frames; it is mutable in UiState because the world is const
    // here.
    st->draw_items.clear();
    st->tree.draw_list(st->draw_items);
    // The layout is in logical pixels, so a new scale alone needs no layout run; it is applied by
    // the painter.
    painter.draw(st->draw_items, viewport ? viewport->scale : 1.0f);
}

}  // namespace brennic::ui
