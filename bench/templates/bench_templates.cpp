// A template service reply of 1,000 templates: expanding and parsing the
// payload. Prints figures only.
//
// Usage: bench_templates [templates, default 1000]

#include "app/syspara.h"
#include "comm/backendlink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Builds a compressed reply once, outside the timing, and then expands and parses it again and
// again. MedianMs times each pass on its own, and the list left by the last pass supplies the
// printed template count.
constexpr int RUNS = 15;

// Sorting and taking the middle keeps one slow run from moving the figure: with 15 runs it is
// index 7, with seven values on either side.
double MedianMs(const std::function<void()> &fnBody)
{
    std::vector<double> vecMs;
    for (int i = 0; i < RUNS; ++i)
    {
        QElapsedTimer objTimer;
        objTimer.start();
        fnBody();
        vecMs.push_back(double(objTimer.nsecsElapsed()) / 1e6);
    }
    std::sort(vecMs.begin(), vecMs.end());
    return vecMs[vecMs.size() / 2];
}

// Most fields differ per entry while the makers repeat every 40, which affects how well the text
// compresses. qCompress puts a four-byte length before the zlib data, and the printed size
// includes it.
QByteArray Reply(int nCount)
{
    QJsonArray objList;
    for (int i = 0; i < nCount; ++i)
        objList.append(QJsonObject{{"id", QString("tmpl-%1").arg(i)}, {"type", "MB_MASTER"},
                                   {"fac", QString("Maker %1").arg(i % 40)}, {"name", QString("Device %1").arg(i)},
                                   {"mdl", QString("M-%1").arg(i)}, {"ver", "V1.0"}, {"aut", "Lina"},
                                   {"dnc", i * 3}, {"rec", 1000 - i}});
    return qCompress(QJsonDocument(QJsonObject{{"tmpls", objList}}).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    g_stSysPara.Language = 1;
    const int nCount = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const QByteArray baZip = Reply(nCount);

    QList<CLOUD_TMPL_INFO_S> lstTemplates;
    // Each pass expands into a fresh buffer and clears the list first, so entries cannot add up
    // over the runs. Freeing the previous pass's entries is part of the time.
    const double fParseMs = MedianMs([&] {
        QByteArray baJson;
        BoundedUncompress(baZip, baJson, MAX_CLOUD_PAYLOAD_BYTES);
        lstTemplates.clear();
        ParseCloudTemplateList(baJson, lstTemplates);
    });

    // Return values are not checked in the loop; a count here that differs from the number asked
    // for is the sign that expanding or parsing failed.
    std::printf("templates: %d (reply %d bytes compressed)\n", int(lstTemplates.size()), int(baZip.size()));
    std::printf("expand + parse: %.2f ms (median of %d)\n", fParseMs, RUNS);
    return 0;
}
