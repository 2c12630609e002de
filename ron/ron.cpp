// placeholder until the reader lands
namespace brennic::ron { int ron_anchor = 0; }
