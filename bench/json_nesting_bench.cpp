// What the nesting check costs every reply: one scan of the body before it
// is parsed, beside the parse itself, on a pull page of 200 bills.
#include <benchmark/benchmark.h>

#include <string>

#include "bean/json_utils.h"

namespace {

// The remark, images and extra values hold quotes, brackets and braces inside strings, where they
// are text and not nesting. The real depth is four: reply, data, bills, bill.
std::string pullPageBody() {
    json_utils::Json bills = json_utils::Json::array();
    for (int i = 0; i < 200; ++i) {
        bills.push_back({{"id", 1700000000000123456LL + i},
                         {"userid", "777000111"},
                         {"type", i % 3},
                         {"money", 12.5 + i},
                         {"time", 1700000000 + i * 60},
                         {"remark", "lunch with \"friends\" [team] {7}"},
                         {"images", R"(["a/b/c.jpg","d/e.jpg"])"},
                         {"extra", R"({"transfee":0.5,"tags":["t1","t2"],"cvs":{"src":"CNY","v":12.5}})"},
                         {"bookid", "-1"}});
    }
    const json_utils::Json reply = {{"ec", 200}, {"em", ""}, {"data", {{"bills", bills}, {"deleted", json_utils::Json::array()}}}};
    return reply.dump();
}

// The body is built before the loop, so only the scan is timed. Bytes processed are iterations
// times body size, which gives a throughput to set against the parse.
void BM_ReplyNestingScan(benchmark::State& state) {
    const std::string body = pullPageBody();
    for (auto _ : state) benchmark::DoNotOptimize(json_utils::nestsDeeperThan(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ReplyNestingScan);

void BM_ReplyParse(benchmark::State& state) {
    const std::string body = pullPageBody();
    // The parsed tree is a temporary, so freeing it counts in each iteration too.
    for (auto _ : state) benchmark::DoNotOptimize(json_utils::Json::parse(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ReplyParse);

}  // namespace
