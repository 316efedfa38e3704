#pragma once

// QtTest keeps the messages a test expects (QTest::ignoreMessage) in a list
// that no lock guards: a worker thread that logs while a test function ends
// and the list is cleared reads freed memory. After this call, messages from
// threads other than the application's go straight to stderr, and only the
// application thread's messages meet QtTest's handling. Call it in
// initTestCase, after QtTest has installed its handler.
void RouteWorkerMessagesToStderr();
