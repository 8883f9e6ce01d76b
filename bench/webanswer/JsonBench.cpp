// A mail list answer of 30 000 lines (900 KB of JSON inside the XML document's "string"
// element, as the web services send it) read whole by the web-service client (the
// element's text, then the JSON with the first member of a name kept in every object)
// and by TinyXML's parse of the same document and nlohmann's plain parse of its text.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "MedianRatio.h"
#include "lumora/stores/WebAnswer.h"

namespace {

const std::string& Answer() {
  static const std::string text = [] {
    std::string items;
    for (int i = 0; i < 30000; ++i)
      items += std::string(i ? "," : "") + "{\"id\":\"" + std::to_string(i) + "\",\"sender\":\"u" +
               std::to_string(i % 97) + "\"}";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<string xmlns=\"http://tempuri.org/\">"
           "{\"version\":\"1.0\",\"state\":0,\"data\":{\"totalpage\":3,\"curpage\":1,\"items\":[" +
           items + "]}}</string>";
  }();
  return text;
}

void BM_ClientJson(benchmark::State& state) {
  const std::string& text = Answer();
  for (auto _ : state) {
    std::string json;
    WebAnswer::Json answer;
    if (!WebAnswer::elementText(text, json) || !WebAnswer::parseJson(json, answer) || answer.members != 3)
      state.SkipWithError("answer not read");
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_PlainJsonParse(benchmark::State& state) {
  const std::string& text = Answer();
  for (auto _ : state) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    const TiXmlElement* root = document.RootElement();
    if (!root || !root->GetText()) state.SkipWithError("document not read");
    nlohmann::json value = nlohmann::json::parse(root ? root->GetText() : "{}");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}  // namespace

BENCHMARK(BM_ClientJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJsonParse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  std::printf("answer: %zu bytes\n", Answer().size());
  return benchratio::RunAndCompare(argc, argv, {{"BM_ClientJson", "BM_PlainJsonParse", 1.5}}, {}, 9);
}
