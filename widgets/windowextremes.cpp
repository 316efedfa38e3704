/*
 * Keeps the candidates for minimum and maximum in two queues whose fronts hold the answers; Add
 * trims them from the back, DropBefore from the front.
 */
#include "widgets/windowextremes.h"

#include <cmath>

// Adding 5, 3, 4 leaves 3, 4 in m_dqMin and 5, 4 in m_dqMax.
void CWindowExtremes::Add(double fKey, double fValue)
{
    if (!std::isfinite(fValue))
        return;
    // A sample that a newer, smaller one outlives can never be the minimum again.
    while (!m_dqMin.empty() && m_dqMin.back().second >= fValue)
        m_dqMin.pop_back();
    m_dqMin.emplace_back(fKey, fValue);
    while (!m_dqMax.empty() && m_dqMax.back().second <= fValue)
        m_dqMax.pop_back();
    m_dqMax.emplace_back(fKey, fValue);
}

void CWindowExtremes::DropBefore(double fKey)
{
    // A sample whose key equals fKey stays.
    while (!m_dqMin.empty() && m_dqMin.front().first < fKey)
        m_dqMin.pop_front();
    while (!m_dqMax.empty() && m_dqMax.front().first < fKey)
        m_dqMax.pop_front();
}

void CWindowExtremes::Clear()
{
    m_dqMin.clear();
    m_dqMax.clear();
}
