#include "zelzoneallocator_p.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <vector>

static QStringList s_messages;

static void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_messages.append(message);
}

class TestZelZoneAllocator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockSizeRounding_data()
    {
        QTest::addColumn<quint64>("requested");
        QTest::addColumn<quint64>("expected");
        QTest::newRow("zero") << quint64(0) << quint64(1);
        QTest::newRow("one") << quint64(1) << quint64(1);
        QTest::newRow("three") << quint64(3) << quint64(4);
        QTest::newRow("power of two") << quint64(8192) << quint64(8192);
        QTest::newRow("just above") << quint64(8193) << quint64(16384);
    }
    void blockSizeRounding()
    {
        QFETCH(quint64, requested);
        QFETCH(quint64, expected);
        ZelZoneAllocator alloc(requested);
        QCOMPARE(quint64(alloc.blockSize()), expected);
        QCOMPARE(alloc.blockCount(), 0u);
    }

    void zeroSizeStartsBlock()
    {
        ZelZoneAllocator alloc(64);
        void *first = alloc.allocate(0);
        QVERIFY(first);
        QCOMPARE(alloc.blockCount(), 1u);
        // Nothing was handed out, so the next piece starts at the same place.
        QCOMPARE(alloc.allocate(8), first);
    }

    void roundsToGranularity_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("step");
        QTest::newRow("1") << 1 << 8;
        QTest::newRow("8") << 8 << 8;
        QTest::newRow("9") << 9 << 16;
        QTest::newRow("40") << 40 << 40;
    }
    void roundsToGranularity()
    {
        QFETCH(int, size);
        QFETCH(int, step);
        ZelZoneAllocator alloc(1024);
        auto *a = static_cast<char *>(alloc.allocate(size));
        auto *b = static_cast<char *>(alloc.allocate(size));
        QCOMPARE(b - a, step);
        QCOMPARE(reinterpret_cast<uintptr_t>(a) % 8, uintptr_t(0));
    }

    void oversizedRequestRefused()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orv.completion.debug=true"));
        ZelZoneAllocator alloc(8192);
        QTest::ignoreMessage(QtDebugMsg, "ZelZoneAllocator: allocating more than 8192 bytes");
        QCOMPARE(alloc.allocate(8193), nullptr);
        QTest::ignoreMessage(QtDebugMsg, "ZelZoneAllocator: allocating more than 8192 bytes");
        QCOMPARE(alloc.allocate(SIZE_MAX), nullptr);
        QCOMPARE(alloc.blockCount(), 0u);
        QVERIFY(alloc.allocate(8192));
        QLoggingCategory::setFilterRules(QString());
    }

    void debugMessageHiddenByDefault()
    {
        // The category shows information and above only.
        ZelZoneAllocator alloc(16);
        s_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        void *p = alloc.allocate(17);
        qInstallMessageHandler(previous);
        QCOMPARE(p, nullptr);
        QVERIFY2(s_messages.isEmpty(), qPrintable(s_messages.join(QLatin1Char('\n'))));
    }

    void fullBlockStartsNewBlock()
    {
        ZelZoneAllocator alloc(64);
        std::vector<void *> pieces;
        for (int i = 0; i < 8; ++i) {
            pieces.push_back(alloc.allocate(8));
        }
        QCOMPARE(alloc.blockCount(), 1u);
        void *next = alloc.allocate(8);
        QCOMPARE(alloc.blockCount(), 2u);
        QVERIFY(std::find(pieces.begin(), pieces.end(), next) == pieces.end());
    }

    void freeingOldBlockReleasesIt()
    {
        ZelZoneAllocator alloc(64);
        std::vector<void *> oldBlock;
        for (int i = 0; i < 8; ++i) {
            oldBlock.push_back(alloc.allocate(8));
        }
        void *current = alloc.allocate(8);
        QCOMPARE(alloc.blockCount(), 2u);
        for (size_t i = 0; i + 1 < oldBlock.size(); ++i) {
            alloc.deallocate(oldBlock[i]);
            QCOMPARE(alloc.blockCount(), 2u);
        }
        alloc.deallocate(oldBlock.back());
        QCOMPARE(alloc.blockCount(), 1u);
        // The current block stays valid and in use.
        alloc.deallocate(current);
        QCOMPARE(alloc.blockCount(), 1u);
    }

    void freeingCurrentBlockRestartsIt()
    {
        ZelZoneAllocator alloc(64);
        void *a = alloc.allocate(16);
        void *b = alloc.allocate(16);
        alloc.deallocate(b);
        alloc.deallocate(a);
        QCOMPARE(alloc.blockCount(), 1u);
        QCOMPARE(alloc.allocate(8), a);
    }

    void foreignAndDoubleFreesIgnored()
    {
        ZelZoneAllocator alloc(64);
        void *a = alloc.allocate(8);
        void *b = alloc.allocate(8);
        int onStack = 0;
        alloc.deallocate(&onStack);
        alloc.deallocate(nullptr);
        alloc.deallocate(a);
        alloc.deallocate(b);
        // Both gone: a second free of either must not wrap the block's count.
        alloc.deallocate(a);
        void *c = alloc.allocate(8);
        QCOMPARE(c, a);
        void *d = alloc.allocate(8);
        QCOMPARE(d, b);
        QCOMPARE(alloc.blockCount(), 1u);
    }

    // Many small blocks force the block index to grow and be rebuilt while
    // pieces are freed in random order; every block but the current one must
    // go back to the heap.
    void blockIndexUnderManyBlocks_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("freeBetween");
        QTest::newRow("few") << 100 << false;
        QTest::newRow("index rebuild") << 40000 << false;
        QTest::newRow("index in use while growing") << 40000 << true;
    }
    void blockIndexUnderManyBlocks()
    {
        QFETCH(int, pieces);
        QFETCH(bool, freeBetween);
        ZelZoneAllocator alloc(32);
        QRandomGenerator rng(7);
        std::vector<void *> live;
        for (int i = 0; i < pieces; ++i) {
            live.push_back(alloc.allocate(8));
            if (freeBetween && i % 97 == 0 && live.size() > 2) {
                const size_t k = rng.bounded(quint32(live.size() - 1));
                alloc.deallocate(live[k]);
                live.erase(live.begin() + qsizetype(k));
            }
        }
        std::shuffle(live.begin(), live.end(), rng);
        for (void *p : live) {
            alloc.deallocate(p);
        }
        QCOMPARE(alloc.blockCount(), 1u);
    }

    void zonesKeepToTheirBlocks()
    {
        // Pieces of two zones and of the default one never share a block;
        // a live piece of one pins nothing of the others.
        ZelZoneAllocator alloc(64);
        ZelZoneAllocator::Zone *a = alloc.createZone();
        ZelZoneAllocator::Zone *b = alloc.createZone();
        std::vector<void *> inA;
        std::vector<void *> inB;
        void *plain = alloc.allocate(8);
        for (int i = 0; i < 20; ++i) {
            inA.push_back(alloc.allocate(8, a));
            inB.push_back(alloc.allocate(8, b));
        }
        // 20 pieces of 8 bytes each: three blocks per zone, one default.
        QCOMPARE(alloc.blockCount(), 7u);
        for (void *p : inA) {
            QVERIFY(std::find(inB.begin(), inB.end(), p) == inB.end());
            QVERIFY(p != plain);
        }
        // All of a's pieces back one by one: its full blocks go, its current
        // one stays for reuse; b and the default zone are untouched.
        for (void *p : inA) {
            alloc.deallocate(p);
        }
        QCOMPARE(alloc.blockCount(), 5u);
        QCOMPARE(alloc.allocate(8, a), inA[16]);
        // Releasing b frees its blocks with pieces still live.
        alloc.releaseZone(b);
        QCOMPARE(alloc.blockCount(), 2u);
        void *again = alloc.allocate(8, b);
        QVERIFY(again);
        QCOMPARE(alloc.blockCount(), 3u);
        alloc.destroyZone(a);
        alloc.destroyZone(b);
        QCOMPARE(alloc.blockCount(), 1u);
        alloc.deallocate(plain);
        QCOMPARE(alloc.blockCount(), 1u);
        QCOMPARE(alloc.allocate(8), plain);
    }

    void releasingZoneUnderIndex()
    {
        // Many blocks, the index built and in use, then a zone released in
        // the middle: later frees of the other zone still find their blocks.
        ZelZoneAllocator alloc(32);
        ZelZoneAllocator::Zone *a = alloc.createZone();
        ZelZoneAllocator::Zone *b = alloc.createZone();
        std::vector<void *> inB;
        for (int i = 0; i < 20000; ++i) {
            alloc.allocate(8, a);
            inB.push_back(alloc.allocate(8, b));
        }
        alloc.deallocate(inB.back());
        inB.pop_back();
        alloc.releaseZone(a);
        QCOMPARE(alloc.blockCount(), 5000u);
        for (void *p : inB) {
            alloc.deallocate(p);
        }
        QCOMPARE(alloc.blockCount(), 1u);
        alloc.destroyZone(a);
        alloc.destroyZone(b);
        QCOMPARE(alloc.blockCount(), 0u);
    }
};

QTEST_GUILESS_MAIN(TestZelZoneAllocator)
#include "tst_zelzoneallocator.moc"
