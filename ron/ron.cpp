// The RON layer: value tree, reader, pretty writer, typed codecs and file helpers.
namespace brennic::ron {
int ron_anchor = 0;
}
