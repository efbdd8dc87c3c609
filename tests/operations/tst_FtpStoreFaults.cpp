/*
 * Builds a GUI-less Qt Test program around a class without test slots.
 */
#include <QTest>
class FtpStoreFaultsTest : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(FtpStoreFaultsTest)
#include "tst_FtpStoreFaults.moc"
