/*
 * Tries each lag in turn, sums the products of b and the shifted a over the window, and returns
 * the lag with the largest sum.
 */
#include "support/WindowLag.h"

#include <algorithm>

namespace testanalysis
{

int bestLagIn (const std::vector<float>& a, const std::vector<float>& b, int minLag, int maxLag, int from, int to)
{
    to = std::min (to, (int) b.size());
    int best = minLag;
    double bestScore = -1e300;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (int i = std::max (from, lag); i < to; ++i)
            if (i - lag < (int) a.size())
                score += (double) b[(std::size_t) i] * a[(std::size_t) (i - lag)];
        // Strictly greater, so on a tie the smallest lag wins.
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

} // namespace testanalysis
