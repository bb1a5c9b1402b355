// What appending to the "Result" text costs, as scripts do it one line at a time.
//
//   add_text_bench [CALLS]   (default 100000)
//
// CALLS calls of AppController::AddText with one GCode line each are timed
// against one AddText of all those bytes at once, in the same run:
//   - into a text that already had room for them (cleared, not freed), which
//     leaves only the price of the many small calls;
//   - into the text of a new controller, which adds the growing of the text.
// Ten times the calls show whether the cost per byte stays flat as the text
// grows. For scale, a tenth of the calls appended by copying the whole text
// and setting it again (what a caller limited to Text()/SetText would do).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchTiming.h"
#include "app/AppController.h"

namespace {

const std::string kLine = "G1 X123.456 Y78.9012 E1234.56 F2300\n";

void AddLines(AppController& c, long calls)
{
    for (long i = 0; i < calls; ++i) c.AddText(kLine);
}

}  // namespace

int main(int argc, char** argv)
{
    const long calls = argc > 1 ? std::atol(argv[1]) : 100000;
    if (calls <= 0) {
        std::fprintf(stderr, "usage: add_text_bench [CALLS]\n");
        return 2;
    }
    std::string all;
    for (long i = 0; i < calls; ++i) all += kLine;

    AppController warm;
    const double manyWarm = MedianSeconds([&] { warm.ClearGCode(); AddLines(warm, calls); });
    const double onceWarm = MedianSeconds([&] { warm.ClearGCode(); warm.AddText(all); });
    if (warm.Result().Length() != all.size()) {
        std::fprintf(stderr, "wrong length %zu, expected %zu\n", warm.Result().Length(), all.size());
        return 1;
    }
    const double manyFresh = MedianSeconds([&] { AppController c; AddLines(c, calls); });
    const double onceFresh = MedianSeconds([&] { AppController c; c.AddText(all); });
    const double tenTimes = MedianSeconds([&] { AppController c; AddLines(c, calls * 10); }, 3);
    const long copyCalls = calls / 10;
    const double copying = MedianSeconds([&] {
        AppController c;
        for (long i = 0; i < copyCalls; ++i) c.Result().SetText(c.Result().Text() + kLine);
    }, 3);

    std::printf("%ld AddText calls of %zu bytes (%.1f MB), median of 5 runs\n", calls, kLine.size(),
                all.size() / 1e6);
    std::printf("  into a text with room:  %.5f s, one AddText of the same bytes %.5f s, ratio %.1f\n",
                manyWarm, onceWarm, manyWarm / onceWarm);
    std::printf("  into a new text:        %.5f s, one AddText of the same bytes %.5f s, ratio %.1f\n",
                manyFresh, onceFresh, manyFresh / onceFresh);
    std::printf("  %ld calls into a new text: %.5f s, %.2f times the time of %ld\n", calls * 10, tenTimes,
                tenTimes / manyFresh, calls);
    std::printf("  %ld appends by copying the whole text: %.4f s, %.0f times the time of %ld AddText calls\n",
                copyCalls, copying, copying / manyFresh, calls);
    return 0;
}
