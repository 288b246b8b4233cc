// Turning a record of bits into a record of text.
#include "database/signal_database.h"

bool SignalRecord::KeepTextIn(int column)
{
    ChangeStore times(0);
    const uint8_t noValue = 0;
    const size_t count = changes_.size();
    if (count > 0 && !times.Reserve(count, changes_.TimeIndex(count - 1)))
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (!times.Append(changes_.TimeIndex(i), &noValue))
            return false;
    }
    changes_ = std::move(times);
    texts = column;
    steps.Clear();
    return true;
}
