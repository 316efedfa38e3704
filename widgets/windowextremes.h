#pragma once

// The smallest and largest value of a sliding window of samples: samples
// come in key order at the end and leave from the front, and both extremes
// are known at once however many samples the window holds (each sample is
// kept in two monotonic queues, added and dropped once).

#include <QPair>

#include <deque>

class CWindowExtremes
{
public:
    // Keys do not decrease from one call to the next; a value that is not a
    // finite number is left out.
    void Add(double fKey, double fValue);
    // Forgets the samples with a key below fKey.
    void DropBefore(double fKey);
    void Clear();

    bool IsEmpty() const { return m_dqMin.empty(); }
    // Only while not empty.
    double Min() const { return m_dqMin.front().second; }
    double Max() const { return m_dqMax.front().second; }

private:
    // Key and value; values rise along m_dqMin and fall along m_dqMax.
    std::deque<QPair<double, double>> m_dqMin;
    std::deque<QPair<double, double>> m_dqMax;
};
