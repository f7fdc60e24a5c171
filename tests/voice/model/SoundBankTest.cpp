/*
 * Tests QRN_SoundBank_R8: how computeSize lays out the program index, entry lists, parameter
 * blocks and sample data, and the byte image produced by saveToBytes, writeImage and saveToFile
 * and read back by the loaders. It also covers merging, LSB remapping, drum sets, refusal of
 * damaged files, and loading instrument files with their WAV samples. Most tests build a bank
 * through addSample, addInstrumentToProgram and addDrumset, save it, load the bytes into a second
 * bank and compare the two with expectBanksEqual. Failed loads are also checked to leave the
 * target bank as it was.
 */
#include "voice/model/QRN_SoundBank_R8.h"

#include "voice/model/Md5.h"

#include "SoundBankFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace bankfix;

// Reads the little-endian 32-bit word at byte offset at.
uint32_t u32At (const Bytes& b, size_t at)
{
    return readU32LE (b.data() + at);
}

TEST (SoundBank, AnEmptyBankIs1088BytesAndSavesAs2048)
{
    QRN_SoundBank_R8 bank;
    // 1088 is 1064, the end of the lists, rounded up to a multiple of 32.
    EXPECT_EQ (bank.computeSize(), 1088);
    const Bytes file = bank.saveToBytes();
    // The file is padded from 1088 up to 2048, a multiple of 1024.
    ASSERT_EQ (file.size(), 2048u);
    // Word 0 here is 1064 / 4, where the lists end, and word 2 is the laid-out size. The name
    // starts at byte 12.
    EXPECT_EQ (u32At (file, 0), 1064u / 4);
    EXPECT_EQ (u32At (file, 4), 0x12345670u);
    EXPECT_EQ (u32At (file, 8), 1088u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (file.data() + 12)), "Unknown");
    // The program index runs from byte 32 for 128 words to 544, where its end word sits.
    EXPECT_EQ (u32At (file, 32), 548u / 4); // program 0's list right after the index's end word
    EXPECT_EQ (u32At (file, 544), QRN_SoundBank_R8::endOfList);
    // From 548 to 1064 there are 129 end words: one empty list per program plus the extra word
    // that closes them all, 548 + 129 × 4 = 1064.
    for (size_t at = 548; at < 1064; at += 4)
        EXPECT_EQ (u32At (file, at), QRN_SoundBank_R8::endOfList) << at;
    EXPECT_TRUE (std::all_of (file.begin() + 1064, file.end(), [] (uint8_t b) { return b == 0; }));

    QRN_SoundBank_R8 loaded;
    // Returns the number of bytes read, which is the whole padded file.
    EXPECT_EQ (loaded.loadFromBytes (file), 2048);
}

TEST (SoundBank, NameKeepsNineteenCharacters)
{
    QRN_SoundBank_R8 bank;
    bank.setName ("abcdefghijklmnopqrstuvwxyz0123");
    // The name field runs from byte 12 to the index at byte 32, which is 20 bytes.
    EXPECT_EQ (bank.getName(), "abcdefghijklmnopqrs");
}

TEST (SoundBank, EntriesAreOrderedByBankNumber)
{
    QRN_SoundBank_R8 bank;
    auto first = std::make_shared<QRN_Parameter_R8>();
    auto second = std::make_shared<QRN_Parameter_R8>();
    auto third = std::make_shared<QRN_Parameter_R8>();
    // The last argument, true, also appends the block to the bank's parameter blocks, as the count
    // of 3 below shows.
    ASSERT_TRUE (bank.addInstrumentToProgram (7, 5, first, true));
    ASSERT_TRUE (bank.addInstrumentToProgram (7, 5, second, true));
    // Bank number 3 goes before both 5s, and equal numbers keep the order in which they were
    // added.
    ASSERT_TRUE (bank.addInstrumentToProgram (7, 3, third, true));
    // Programs outside 0..127 are refused.
    EXPECT_FALSE (bank.addInstrumentToProgram (128, 0, third, true));
    EXPECT_FALSE (bank.addInstrumentToProgram (-1, 0, third, true));
    const auto& entries = bank.getProgramSlots()[7].entries;
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].block, third);
    EXPECT_EQ (entries[1].block, first);
    EXPECT_EQ (entries[2].block, second);
    EXPECT_EQ (bank.getParameterBlocks().size(), 3u);

    // A bank number is msb × 128 + lsb, so 2 × 128 + 9 is bank 2|9.
    ASSERT_TRUE (bank.addInstrumentToProgram (7, 2 * 128 + 9, first, false));
    EXPECT_EQ (bank.findProgramEntry (7, 2, 9), first);
    EXPECT_EQ (bank.findProgramEntry (7, 0, 5), first);
    // Bank 1|5 is 133, which program 7 does not list.
    EXPECT_EQ (bank.findProgramEntry (7, 1, 5), nullptr);
    EXPECT_EQ (bank.findProgramEntry (200, 0, 5), nullptr);
}

TEST (SoundBank, ABlockThatWouldCrossA128KiBPageStartsTheNextPage)
{
    QRN_SoundBank_R8 bank;
    // 1,203 default records take 1,203 x 108 bytes from 1,064 to 130,988.
    auto filler = std::make_shared<QRN_Parameter_R8>();
    InstrumentSplitRecord r;
    r.setDefaults();
    r.setSample (bank.addSample (sampleOf (64, 1), false));
    // Each record plays 32 bytes of the 64-byte sample.
    r.parameters.waveAddress.endOffset.set (32);
    for (int i = 0; i < 1203; ++i)
        filler->records.push_back (r);
    filler->records.back().head.setLastRecord (true);
    r.head.setLastRecord (true);
    auto crossing = std::make_shared<QRN_Parameter_R8>();
    crossing->appendRecord (r);
    auto next = std::make_shared<QRN_Parameter_R8>();
    next->appendRecord (r);

    // Pushed straight into the parameter blocks ahead of the others, filler is laid out first even
    // though no program lists it.
    bank.getParameterBlocks().push_back (filler);
    ASSERT_TRUE (bank.addInstrumentToProgram (0, 0, crossing, true));
    ASSERT_TRUE (bank.addInstrumentToProgram (1, 0, next, true));
    // The two entries shift the blocks by 16 bytes: the crossing block would occupy 131,004..131,111.
    ASSERT_GT (bank.computeSize(), 0);
    // The blocks start after the two 8-byte entries: 1064 + 16 = 1080.
    EXPECT_EQ (bank.getParameterWordOffset() * 4, 1080u);
    // 131,004 + 108 would pass 131,072 (128 KiB), so the crossing block starts at 131,072 and
    // leaves a gap before it.
    EXPECT_EQ (bank.getProgramSlots()[0].entries[0].wordOffset * 4, 131072u);
    EXPECT_EQ (bank.getProgramSlots()[1].entries[0].wordOffset * 4, 131072u + 108u);
    // Samples start after both blocks. 131,072 + 2 × 108 = 131,288, rounded up to 32, gives
    // 131,296.
    EXPECT_EQ (bank.getSampleDataOffset(), (131072u + 216u + 31) / 32 * 32);

    QRN_SoundBank_R8 loaded;
    ASSERT_GT (loaded.loadFromBytes (bank.saveToBytes()), 0);
    expectBanksEqual (bank, loaded);
}

TEST (SoundBank, SamplesAreTrimmedToThreeFramesPastTheirEnd)
{
    QRN_SoundBank_R8 bank;
    auto sample = bank.addSample (sampleOf (2000, 1), false);
    auto unused = bank.addSample (sampleOf (300, 2), false);
    // The record ends at byte 1000, so only 1000 bytes plus three 16-bit frames are kept, 1006 in
    // all.
    ASSERT_TRUE (bank.addInstrumentToProgram (0, 0, blockFor (sample, 1000), true));
    ASSERT_GT (bank.computeSize(), 0);
    EXPECT_EQ (sample->data.size(), 1006u);
    // The slot is 1006 rounded up to 32, which is 1024.
    EXPECT_EQ (sample->dataEnd - sample->dataOffset, 1024);
    EXPECT_EQ (sample->dataOffset % 32, 0);
    EXPECT_EQ (bank.getLargestSampleSize(), 1024u);
    // computeSize drops any sample that no record plays.
    ASSERT_EQ (bank.getSamples().size(), 1u); // the unused sample is dropped
    EXPECT_EQ (bank.getSamples()[0], sample);
}

TEST (SoundBank, ASampleStraddlingTheDeviceWindowMovesToItsStart)
{
    QRN_SoundBank_R8 bank;
    auto first = bank.addSample (sampleOf (4000, 1), false);
    auto second = bank.addSample (sampleOf (5000, 2), false);
    auto block = std::make_shared<QRN_Parameter_R8>();
    // Two records in one block. The first plays nothing yet (end 0), and the second ends 6 bytes
    // short of 0x1000, so its trimmed data is exactly 0x1000 bytes.
    block->records = blockFor (first, 0)->records;
    block->records.push_back (blockFor (second, 0x1000 - 6)->records[0]);
    block->records[0].head.setLastRecord (false);
    ASSERT_TRUE (bank.addInstrumentToProgram (0, 0, block, true));

    // Size the first sample so that the second one's slot runs from 0xFC0 to 0x1FC0.
    ASSERT_GT (bank.computeSize(), 0);
    const uint32_t firstSlot = 0xFC0 - bank.getSampleDataOffset();
    // The first sample keeps end + 6 = firstSlot bytes. firstSlot is a multiple of 32, as both
    // 0xFC0 and the data offset are, so the second sample starts exactly at 0xFC0.
    block->records[0].parameters.waveAddress.endOffset.set (firstSlot - 6);
    ASSERT_GT (bank.computeSize(), 0);
    ASSERT_EQ (second->dataOffset, 0xFC0);

    // With this base, offset 0x1000 is address 0x60000000. The second slot, 0xFC0 to 0x1FC0, would
    // straddle it, so the slot moves to start there and leaves a 0x40-byte gap.
    bank.setBaseAddress (0x5FFFF000);
    ASSERT_GT (bank.computeSize(), 0);
    // The first sample stays where it was.
    EXPECT_EQ (first->dataOffset + int32_t (firstSlot), 0xFC0);
    EXPECT_EQ (second->dataOffset, 0x1000);
    EXPECT_EQ (second->dataEnd, 0x2000);
}

// The image handed out piece by piece is saveToBytes's, byte for byte: the
// gaps before a sample moved to the device window and the tail are zeros, a
// sample listed twice is written once where the layout put it.
struct StreamedImageCase
{
    const char* what;
    std::function<void (QRN_SoundBank_R8&)> fill;
};

class SoundBankStreamedImage : public ::testing::TestWithParam<StreamedImageCase>
{
};

TEST_P (SoundBankStreamedImage, EqualsTheSavedImage)
{
    QRN_SoundBank_R8 bank;
    GetParam().fill (bank);
    Bytes streamed;
    size_t pieces = 0;
    // writeImage hands the image to the callback piece by piece and returns the total size. The
    // callback returns true to go on.
    const int64_t size = bank.writeImage ([&] (const uint8_t* bytes, size_t length) {
        streamed.insert (streamed.end(), bytes, bytes + length);
        ++pieces;
        return true;
    });
    const Bytes saved = bank.saveToBytes();
    ASSERT_FALSE (saved.empty());
    EXPECT_EQ (size, (int64_t) saved.size());
    EXPECT_EQ (streamed, saved);
    EXPECT_GT (pieces, 0u);
}

INSTANTIATE_TEST_SUITE_P (
    Table, SoundBankStreamedImage,
    ::testing::Values (
        StreamedImageCase { "empty", [] (QRN_SoundBank_R8&) {} },
        StreamedImageCase { "samples, one unused",
                            [] (QRN_SoundBank_R8& bank) {
                                auto a = bank.addSample (sampleOf (2000, 1), false);
                                // No record plays this sample, so it is left out of the image.
                                bank.addSample (sampleOf (300, 2), false);
                                auto b = bank.addSample (sampleOf (70, 3), false);
                                bank.addInstrumentToProgram (0, 0, blockFor (a, 1000), true);
                                bank.addInstrumentToProgram (1, 0, blockFor (b, 64), true);
                            } },
        StreamedImageCase { "a sample moved to the device window",
                            [] (QRN_SoundBank_R8& bank) {
                                auto first = bank.addSample (sampleOf (4000, 1), false);
                                auto second = bank.addSample (sampleOf (5000, 2), false);
                                auto block = std::make_shared<QRN_Parameter_R8>();
                                block->records = blockFor (first, 4000 - 6)->records;
                                block->records.push_back (blockFor (second, 5000 - 6)->records[0]);
                                block->records[0].head.setLastRecord (false);
                                bank.addInstrumentToProgram (0, 0, block, true);
                                // The first sample's slot, placed after the block, would run past
                                // offset 0x1000 at this base, so it moves to that offset.
                                bank.setBaseAddress (0x5FFFF000);
                                ASSERT_GT (bank.computeSize(), 0);
                                EXPECT_EQ (first->dataOffset, 0x1000) << "zeros before it";
                            } },
        StreamedImageCase { "a sample listed twice",
                            [] (QRN_SoundBank_R8& bank) {
                                auto a = bank.addSample (sampleOf (500, 1), false);
                                auto b = bank.addSample (sampleOf (200, 2), false);
                                // Adding a again lists it twice among the samples.
                                bank.addSample (a, false);
                                auto block = std::make_shared<QRN_Parameter_R8>();
                                block->records = blockFor (a, 400)->records;
                                block->records.push_back (blockFor (b, 100)->records[0]);
                                block->records[0].head.setLastRecord (false);
                                bank.addInstrumentToProgram (0, 0, block, true);
                            } }),
    [] (const auto& info) { return "Case" + std::to_string (info.index); });

TEST (SoundBank, AStreamedImageStopsAtTheFirstFailedWrite)
{
    QRN_SoundBank_R8 bank;
    auto a = bank.addSample (sampleOf (2000, 1), false);
    ASSERT_TRUE (bank.addInstrumentToProgram (0, 0, blockFor (a, 1000), true));
    int calls = 0;
    // The callback accepts the first piece and refuses the second. writeImage then returns
    // unreadable without calling it again.
    EXPECT_EQ (bank.writeImage ([&calls] (const uint8_t*, size_t) { return ++calls < 2; }), QRN_SoundBank_R8::unreadable);
    EXPECT_EQ (calls, 2);

    QRN_SoundBank_R8 broken; // a record plays a sample the bank does not hold
    // The sample was never passed to addSample.
    ASSERT_TRUE (broken.addInstrumentToProgram (0, 0, blockFor (sampleOf (100, 1), 50), true));
    calls = 0;
    // The layout fails before any piece is handed out.
    EXPECT_EQ (broken.writeImage ([&calls] (const uint8_t*, size_t) { return ++calls > 0; }), QRN_SoundBank_R8::malformed);
    EXPECT_EQ (calls, 0) << "nothing is written for a bank that cannot be laid out";
}

TEST (SoundBankSample, ABorrowedSampleReadsItsBlockUntilItMustGrow)
{
    const Bytes bytes = wavfix::rampData (64);
    // 100 zeroed bytes, with the 64-byte ramp copied in at byte 10.
    auto block = std::shared_ptr<uint8_t[]> (new uint8_t[100]());
    std::copy (bytes.begin(), bytes.end(), block.get() + 10);
    QRN_Sample borrowed, own;
    borrowed.data = Bytes (5, 1); // emptied by the borrow
    // borrow takes an owner, a start inside it and a length, and it empties data.
    borrowed.borrow (block, block.get() + 10, bytes.size());
    own.data = bytes;
    ASSERT_TRUE (borrowed.isBorrowed());
    EXPECT_TRUE (borrowed.data.empty());
    EXPECT_EQ (borrowed.bytes(), block.get() + 10);
    EXPECT_EQ (borrowed.size(), 64u);
    // The fingerprint is the MD5 hex of the borrowed bytes.
    EXPECT_EQ (borrowed.fingerprint(), Md5::hexOf (bytes));
    EXPECT_TRUE (borrowed.isIdenticalTo (own));
    EXPECT_TRUE (own.isIdenticalTo (borrowed));

    borrowed.resizeBytes (40); // shorter: still in the block
    EXPECT_TRUE (borrowed.isBorrowed());
    EXPECT_EQ (borrowed.size(), 40u);
    EXPECT_EQ (borrowed.bytes(), block.get() + 10);

    borrowed.resizeBytes (50); // longer: its own copy, the new bytes zero
    EXPECT_FALSE (borrowed.isBorrowed());
    Bytes expected (bytes.begin(), bytes.begin() + 40);
    expected.resize (50, 0);
    // Only the 40 bytes still held are copied, and the other 10 are zero.
    EXPECT_EQ (borrowed.data, expected);
    EXPECT_EQ (borrowed.bytes(), borrowed.data.data());

    // The block lives as long as a sample borrows from it.
    QRN_Sample last;
    // Borrows the whole block, so last becomes its only owner once block is reset.
    last.borrow (block, block.get(), 100);
    const std::weak_ptr<uint8_t[]> watch = block;
    block.reset();
    EXPECT_FALSE (watch.expired());
    // Growing past the borrowed length makes a copy and lets go of the owner, which frees the
    // block.
    last.resizeBytes (200);
    EXPECT_TRUE (watch.expired());
}

TEST (SoundBank, ASampleNotInTheBankCannotBeLaidOut)
{
    QRN_SoundBank_R8 bank;
    ASSERT_TRUE (bank.addInstrumentToProgram (0, 0, blockFor (sampleOf (100, 1), 50), true));
    // computeSize returns malformed, and saveToBytes then gives no bytes.
    EXPECT_EQ (bank.computeSize(), QRN_SoundBank_R8::malformed);
    EXPECT_TRUE (bank.saveToBytes().empty());

    QRN_SoundBank_R8 other;
    // With false, the block is linked to program 0 but not added to the parameter blocks.
    ASSERT_TRUE (other.addInstrumentToProgram (
        0, 0, blockFor (other.addSample (sampleOf (100, 1), false), 50), false));
    EXPECT_EQ (other.computeSize(), QRN_SoundBank_R8::malformed); // its block is not in the parameter blocks
}

TEST (SoundBank, RecordsAtOneAddressShareOneSampleAfterLoading)
{
    QRN_SoundBank_R8 bank;
    auto sample = bank.addSample (sampleOf (600, 3), false);
    ASSERT_TRUE (bank.addInstrumentToProgram (0, 0, blockFor (sample, 200), true));
    // Two blocks play the same sample, one ending at 200 and the other at 500.
    ASSERT_TRUE (bank.addInstrumentToProgram (1, 0, blockFor (sample, 500), true));
    const Bytes file = bank.saveToBytes();

    QRN_SoundBank_R8 loaded;
    ASSERT_EQ (loaded.loadFromBytes (file), int32_t (file.size()));
    // Both records point at one data offset in the file, so loading gives them a single sample.
    ASSERT_EQ (loaded.getSamples().size(), 1u);
    const auto a = loaded.findProgramEntry (0, 0, 0);
    const auto b = loaded.findProgramEntry (1, 0, 0);
    ASSERT_TRUE (a && b);
    EXPECT_EQ (a->records[0].getSample(), b->records[0].getSample());
    // The offsets come back relative to the sample: start 0 and end 200.
    EXPECT_EQ (a->records[0].parameters.waveAddress.startOffset.get(), 0u);
    EXPECT_EQ (a->records[0].parameters.waveAddress.endOffset.get(), 200u);
    expectBanksEqual (bank, loaded);
    EXPECT_EQ (loaded.saveToBytes(), file);
}

// Two small banks: A has program 0 bank 0|0 and a kit; B has program 0 bank
// 0|1, program 3 and a kit, and one sample identical to A's.
struct TwoBanks
{
    QRN_SoundBank_R8 a, b;
    std::shared_ptr<QRN_Sample> shared, sharedCopy, own;

    TwoBanks()
    {
        shared = a.addSample (sampleOf (400, 1), false);
        auto kitSample = a.addSample (sampleOf (256, 4), false);
        EXPECT_TRUE (a.addInstrumentToProgram (0, 0, blockFor (shared, 300), true));
        // Bank number 127 × 128 is 127|0. The kit covers note 36 alone, in one group.
        EXPECT_TRUE (a.addDrumset (0, 127 * 128, {{36}}, {blockFor (kitSample, 100)}, 36, 36, true));

        // Same size and seed as shared, so the bytes are identical but the object is separate.
        sharedCopy = b.addSample (sampleOf (400, 1), false);
        own = b.addSample (sampleOf (800, 5), false);
        EXPECT_TRUE (b.addInstrumentToProgram (0, 1, blockFor (sharedCopy, 300), true));
        EXPECT_TRUE (b.addInstrumentToProgram (3, 2, blockFor (own, 700), true));
        // Bank 127|1 with notes 40 to 42 and groups {40, 41} and {42}. Note 40 plays the copy of
        // A's sample.
        EXPECT_TRUE (b.addDrumset (0, 127 * 128 + 1, {{40, 41}, {42}},
                                   {blockFor (sharedCopy, 64), blockFor (own, 96), blockFor (own, 32)}, 40,
                                   42, true));
    }
};

TEST (SoundBank, MergeStoresIdenticalSamplesOnce)
{
    TwoBanks banks;
    ASSERT_TRUE (banks.a.mergeBank (banks.b));
    auto& a = banks.a;

    // The three samples are shared, the kit sample and own, because sharedCopy is folded into
    // shared.
    ASSERT_EQ (a.getSamples().size(), 3u);
    const auto merged = a.findProgramEntry (0, 0, 1);
    ASSERT_NE (merged, nullptr);
    EXPECT_EQ (merged->records[0].getSample(), banks.shared); // pointed at the sample kept here
    EXPECT_EQ (a.findProgramEntry (3, 0, 2)->records[0].getSample(), banks.own);
    ASSERT_EQ (a.getProgramSlots()[0].entries.size(), 2u);
    EXPECT_EQ (a.getProgramSlots()[0].entries[0].bankNumber(), 0);
    EXPECT_EQ (a.getProgramSlots()[0].entries[1].bankNumber(), 1);

    ASSERT_EQ (a.getDrumsets().size(), 2u);
    const SoundBankInstrument* kit = a.findInstrument (0, 127, 1);
    ASSERT_NE (kit, nullptr);
    EXPECT_EQ (kit->startNote, 40);
    // The stored end is 42 + 1.
    EXPECT_EQ (kit->endNote, 43);
    EXPECT_EQ (kit->exclusiveGroups(), (std::vector<std::vector<uint8_t>>{{40, 41}, {42}}));
    EXPECT_EQ (kit->notePrograms[0]->records[0].getSample(), banks.shared);
    EXPECT_EQ (a.findInstrument (0, 127, 0)->exclusiveGroups(), (std::vector<std::vector<uint8_t>>{{36}}));
    // There is no kit at 127|2.
    EXPECT_EQ (a.findInstrument (0, 127, 2), nullptr);

    const Bytes file = a.saveToBytes();
    QRN_SoundBank_R8 loaded;
    ASSERT_GT (loaded.loadFromBytes (file), 0);
    expectBanksEqual (a, loaded);
    // Merging a bank into itself is refused.
    EXPECT_FALSE (a.mergeBank (a));
}

TEST (SoundBank, RemapMovesEveryLsbAndKeepsTheOrder)
{
    TwoBanks banks;
    // B's LSB 1 becomes 5 and 2 becomes 0; A keeps its LSB 0.
    banks.b.remapBankLsb ({{1, 5}, {2, 0}, {9, 9}});
    // B's first block was program 0's entry at 0|1, and it is now at 0|5.
    EXPECT_EQ (banks.b.findProgramEntry (0, 0, 5), banks.b.getParameterBlocks()[0]);
    EXPECT_EQ (banks.b.findProgramEntry (0, 0, 1), nullptr);
    // Program 3's entry moves from bank 0|2 to 0|0. The unused 9→9 pair changes nothing.
    EXPECT_NE (banks.b.findProgramEntry (3, 0, 0), nullptr);
    ASSERT_NE (banks.b.findInstrument (0, 127, 5), nullptr);
    // A drum set's index key is program | msb << 8 | lsb << 16.
    EXPECT_EQ (banks.b.getDrumsetIndex()[0].first, 0u | (127u << 8) | (5u << 16));

    ASSERT_TRUE (banks.a.mergeBank (banks.b));
    const auto& slot = banks.a.getProgramSlots()[0].entries;
    ASSERT_EQ (slot.size(), 2u);
    EXPECT_EQ (slot[0].bankLsb(), 0);
    EXPECT_EQ (slot[1].bankLsb(), 5);
    const auto& index = banks.a.getDrumsetIndex();
    ASSERT_EQ (index.size(), 2u);
    // The merged index stays sorted by key.
    EXPECT_LT (index[0].first, index[1].first);
    EXPECT_EQ (banks.a.getDrumsets()[1].bankLsb, 5);

    // A remap that reverses the order keeps the slot sorted by bank number.
    banks.a.remapBankLsb ({{0, 7}});
    EXPECT_EQ (banks.a.getProgramSlots()[0].entries[0].bankLsb(), 5);
    EXPECT_EQ (banks.a.getProgramSlots()[0].entries[1].bankLsb(), 7);
    EXPECT_EQ (banks.a.getDrumsets()[0].bankLsb, 5);
    EXPECT_EQ (banks.a.getDrumsets()[1].bankLsb, 7);

    QRN_SoundBank_R8 loaded;
    ASSERT_GT (loaded.loadFromBytes (banks.a.saveToBytes()), 0);
    expectBanksEqual (banks.a, loaded);
}

TEST (SoundBank, DrumsetsRefuseInconsistentArguments)
{
    QRN_SoundBank_R8 bank;
    auto block = std::make_shared<QRN_Parameter_R8>();
    EXPECT_FALSE (bank.addDrumset (0, 0, {}, {block}, 36, 37, true));   // two notes, one block
    EXPECT_FALSE (bank.addDrumset (0, 0, {}, {block}, 36, 128, true));  // past note 127
    EXPECT_FALSE (bank.addDrumset (128, 0, {}, {block}, 36, 36, true)); // no such program
    // A group list of 136 notes is refused as well.
    EXPECT_FALSE (bank.addDrumset (0, 0, {std::vector<uint8_t> (136, 36)}, {block}, 36, 36, true));
    // A refused call adds nothing.
    EXPECT_TRUE (bank.getDrumsets().empty());
    EXPECT_TRUE (bank.getParameterBlocks().empty());
}

TEST (SoundBank, DrumsetNotesSpanTheWholeKeyRange)
{
    QRN_SoundBank_R8 bank;
    auto sample = bank.addSample (sampleOf (200, 1), false);
    auto block = blockFor (sample, 100);
    block->records[0].head.keyLow = 0x80 | 30;
    block->records[0].head.keyHigh = 0x80 | 40;
    // addDrumset resets every note's records to keys 0 to 127 and keeps the 0x80 bit.
    ASSERT_TRUE (bank.addDrumset (2, 5, {}, {block}, 60, 60, true));
    EXPECT_EQ (block->records[0].head.keyLow, 0x80);
    EXPECT_EQ (block->records[0].head.keyHigh, 0x80 | 127);
    // Bank number 5 is 0|5, so the key is 2 | 5 << 16.
    EXPECT_EQ (bank.getDrumsetIndex()[0].first, 2u | (5u << 16));
}

// --- Loading damaged banks --------------------------------------------------------

Bytes smallBankFile()
{
    // A merged with B gives program 0 with two entries, program 3, two kits and three samples.
    TwoBanks banks;
    banks.a.mergeBank (banks.b);
    return banks.a.saveToBytes();
}

TEST (SoundBank, ABankLoadedFromAFileKeepsItsSamplesWhenTheFileChanges)
{
    hvtest::TempDir dir;
    const Bytes file = smallBankFile();
    const auto path = dir.child ("Voc");
    ASSERT_TRUE (path.replaceWithData (file.data(), file.size()));
    QRN_SoundBank_R8 fromFile, fromBytes;
    ASSERT_EQ (fromFile.loadFromFile (path.getFullPathName()), int32_t (file.size()));
    ASSERT_EQ (fromBytes.loadFromBytes (file), int32_t (file.size()));

    // The samples are the bank's own memory, not views of the file.
    const Bytes other (file.size(), 0xEE);
    // The file is overwritten only after both loads.
    ASSERT_TRUE (path.replaceWithData (other.data(), other.size()));
    expectBanksEqual (fromBytes, fromFile);
    ASSERT_EQ (fromFile.getSamples().size(), fromBytes.getSamples().size());
    for (size_t i = 0; i < fromFile.getSamples().size(); ++i)
    {
        const auto& a = *fromFile.getSamples()[i];
        const auto& b = *fromBytes.getSamples()[i];
        ASSERT_EQ (a.size(), b.size()) << i;
        EXPECT_TRUE (std::equal (a.bytes(), a.bytes() + a.size(), b.bytes())) << i;
    }
    EXPECT_EQ (fromFile.saveToBytes(), fromBytes.saveToBytes());

    // A merge finds every sample of one in the other.
    ASSERT_TRUE (fromBytes.mergeBank (fromFile));
    // Every sample of fromFile is identical to one already in fromBytes, so the merge adds none.
    EXPECT_EQ (fromBytes.getSamples().size(), fromFile.getSamples().size());
}

TEST (SoundBank, AFileThatIsNoWholeBankLeavesTheBankAsItWas)
{
    hvtest::TempDir dir;
    const Bytes file = smallBankFile();
    dir.child ("folder").createDirectory();
    ASSERT_TRUE (dir.child ("empty").create().wasOk());
    ASSERT_TRUE (dir.child ("cut").replaceWithData (file.data(), file.size() / 2)); // into the sample data
    const struct
    {
        const char* name;
        int32_t result;
    } cases[] = {
        { "missing", QRN_SoundBank_R8::unreadable },
        { "folder", QRN_SoundBank_R8::unreadable },
        { "empty", QRN_SoundBank_R8::unreadable },
        { "cut", QRN_SoundBank_R8::malformed },
    };
    // A file that cannot be read gives unreadable, and one that reads but is incomplete gives
    // malformed. Either way the name set before survives.
    for (const auto& c : cases)
    {
        QRN_SoundBank_R8 bank;
        bank.setName ("Before");
        EXPECT_EQ (bank.loadFromFile (dir.child (c.name).getFullPathName()), c.result) << c.name;
        EXPECT_EQ (bank.getName(), "Before") << c.name;
    }
}

TEST (SoundBank, PrefixesShorterThanTheSampleDataFail)
{
    const Bytes file = smallBankFile();
    QRN_SoundBank_R8 reference;
    ASSERT_GT (reference.loadFromBytes (file), 0);
    // The last sample's played data ends at its record's end offset, rounded up to 32.
    uint32_t needed = 0;
    for (const auto& block : reference.getParameterBlocks())
        for (const auto& r : block->records)
            needed =
                std::max<uint32_t> (needed, uint32_t (r.getSample()->dataOffset) +
                                                (r.parameters.waveAddress.endOffset.get() + 31) / 32 * 32);

    // Every prefix shorter than needed fails, and every longer one loads and reports its own
    // length, so bytes past the last played data are not required.
    for (size_t n = 0; n < file.size(); ++n)
    {
        QRN_SoundBank_R8 bank;
        const Bytes prefix (file.begin(), file.begin() + long (n));
        const int32_t result = bank.loadFromBytes (prefix);
        if (n < needed)
            ASSERT_LT (result, 0) << "prefix of " << n << " bytes";
        else
            ASSERT_EQ (result, int32_t (n)) << "prefix of " << n << " bytes";
        if (result < 0)
            ASSERT_EQ (bank.computeSize(), 1088) << "a failed load leaves the bank as it was";
    }
}

struct BankDamage
{
    const char* name;
    std::function<void (Bytes&, const QRN_SoundBank_R8&)> change;
};

class SoundBankDamage : public testing::TestWithParam<BankDamage>
{
};

// Each case edits a valid file. Loading must then return malformed and keep the bank's name.
TEST_P (SoundBankDamage, IsRefused)
{
    Bytes file = smallBankFile();
    QRN_SoundBank_R8 reference;
    ASSERT_GT (reference.loadFromBytes (file), 0);
    GetParam().change (file, reference);
    QRN_SoundBank_R8 bank;
    bank.setName ("Before");
    EXPECT_EQ (bank.loadFromBytes (file), QRN_SoundBank_R8::malformed);
    EXPECT_EQ (bank.getName(), "Before");
}

// Byte position of program p's list.
size_t listOf (const Bytes& f, int p)
{
    // The program offsets start at byte 32, one word each, counted in 4-byte words.
    return size_t (u32At (f, 32 + 4 * size_t (p))) * 4;
}

// Byte position of the first drum set: after the last program list's end word and the extra one.
size_t firstDrumset (const Bytes& f)
{
    // Steps through program 127's list in 8-byte key/offset pairs until its end word.
    size_t pos = listOf (f, 127);
    while (u32At (f, pos) != QRN_SoundBank_R8::endOfList)
        pos += 8;
    // Skips that end word and the extra one that closes all lists.
    return pos + 8;
}

// NoExtraEndWord zeros the word just before the first kit. DrumsetEndBeforeStart writes 10 into
// the kit's first byte. EntryBlockPastTheFile points program 0's first block at word 0x40000000,
// which is byte 4 GiB. Truncated keeps 600 bytes, which ends inside the lists that start at 548.
INSTANTIATE_TEST_SUITE_P (
    Banks, SoundBankDamage,
    testing::Values (BankDamage{"NoExtraEndWord", [] (Bytes& f, const QRN_SoundBank_R8&)
                                { writeU32LE (f.data() + firstDrumset (f) - 4, 0); }},
                     BankDamage{"IndexWithoutEnd",
                                [] (Bytes& f, const QRN_SoundBank_R8&)
                                {
                                    // Every word from the index on is a key/offset pair: the lists never end.
                                    for (size_t at = 544; at + 4 <= f.size(); at += 4)
                                        writeU32LE (f.data() + at, 1);
                                }},
                     BankDamage{"DrumsetEndBeforeStart",
                                [] (Bytes& f, const QRN_SoundBank_R8&) { f[firstDrumset (f)] = 10; }},
                     BankDamage{"DrumsetGroupListCut",
                                [] (Bytes& f, const QRN_SoundBank_R8&)
                                {
                                    // The first kit has one note and one group: its group list starts 8 bytes
                                    // in.
                                    f.resize (firstDrumset (f) + 9);
                                }},
                     BankDamage{"EntryBlockPastTheFile", [] (Bytes& f, const QRN_SoundBank_R8&)
                                { writeU32LE (f.data() + listOf (f, 0) + 4, 0x40000000); }},
                     BankDamage{"EntryBlockWithoutLastRecord",
                                [] (Bytes& f, const QRN_SoundBank_R8&)
                                {
                                    // Heads of zeros up to the end of the file.
                                    const auto end = uint32_t (f.size());
                                    // Appends 16 zero bytes for the block to point at.
                                    f.resize (f.size() + 16, 0);
                                    // end / 4 is the word offset of those zeros, so the entry's
                                    // block has no head marked last.
                                    writeU32LE (f.data() + listOf (f, 0) + 4, end / 4);
                                }},
                     BankDamage{"WaveEndBeforeStart",
                                [] (Bytes& f, const QRN_SoundBank_R8&)
                                {
                                    // The block's byte position plus 8. The word written below
                                    // sits 16 bytes further on.
                                    const size_t body = size_t (u32At (f, listOf (f, 0) + 4)) * 4 + 8;
                                    writeU32LE (f.data() + body + 4 + 12, 0); // wave end offset
                                }},
                     BankDamage{"WaveEndPastTheFile",
                                [] (Bytes& f, const QRN_SoundBank_R8&)
                                {
                                    const size_t body = size_t (u32At (f, listOf (f, 0) + 4)) * 4 + 8;
                                    // The end is set 40 bytes past the end of the file.
                                    writeU32LE (f.data() + body + 4 + 12, uint32_t (f.size()) + 40);
                                }},
                     BankDamage{"Truncated", [] (Bytes& f, const QRN_SoundBank_R8&) { f.resize (600); }}),
    [] (const testing::TestParamInfo<BankDamage>& info) { return std::string (info.param.name); });

TEST (SoundBank, LoadingAMissingFileFails)
{
    hvtest::TempDir dir;
    QRN_SoundBank_R8 bank;
    EXPECT_EQ (bank.loadFromFile (dir.child ("none").getFullPathName()), QRN_SoundBank_R8::unreadable);
    // dir.file() is the folder itself, which cannot be written as a file.
    EXPECT_EQ (bank.saveToFile (dir.file().getFullPathName()), QRN_SoundBank_R8::unreadable);
    // An empty bank saves as 2048 bytes.
    EXPECT_EQ (bank.saveToFile (dir.child ("Voc").getFullPathName()), 2048);
    EXPECT_EQ (bank.loadFromFile (dir.child ("Voc").getFullPathName()), 2048);
}

// --- Instrument files --------------------------------------------------------------

TEST (SoundBank, LoadsAnInstrumentFileWithItsSamples)
{
    hvtest::TempDir dir;
    writeInstrument (dir.child ("Two.r8i"),
                     {splitRecord ("low", 100, 200, 0, 59), splitRecord ("high", 10, 20, 59, 127)});
    writeBytes (dir.child ("low.wav"), monoWav (300));
    // 40 8-bit frames, which is 40 bytes.
    writeBytes (dir.child ("high.wav"), monoWav (40, 8));

    QRN_SoundBank_R8 bank;
    std::vector<std::string> log;
    // The second argument is the folder searched for "<sample>.wav".
    const auto block = bank.loadInstrumentFile (dir.child ("Two.r8i"), dir.file(), log);
    ASSERT_NE (block, nullptr) << (log.empty() ? "" : log[0]);
    EXPECT_TRUE (log.empty());
    ASSERT_EQ (block->records.size(), 2u);
    const auto& low = block->records[0];
    EXPECT_EQ (low.targetLayer, 1);
    EXPECT_EQ (low.getSample()->getName(), "low");
    // 300 16-bit frames.
    EXPECT_EQ (low.getSample()->data.size(), 600u);
    EXPECT_EQ (low.parameters.sampleFormat(), 0);
    // Frame offsets 100 and 200 become bytes 200 and 400.
    EXPECT_EQ (low.parameters.waveAddress.loopOffset.get(), 200u);
    EXPECT_EQ (low.parameters.waveAddress.endOffset.get(), 400u);
    const auto& high = block->records[1];
    EXPECT_EQ (high.targetLayer, 1);
    EXPECT_EQ (high.parameters.sampleFormat(), 1); // 8-bit: one byte per frame
    // splitRecord wrote 40 bytes (20 frames × 2). For the 8-bit wave the loader makes it 20, one
    // byte per frame.
    EXPECT_EQ (high.parameters.waveAddress.endOffset.get(), 20u);
    EXPECT_EQ (bank.getSamples().size(), 2u);

    // A second file naming the same sample reuses it without reading its WAV again.
    ASSERT_TRUE (dir.child ("low.wav").deleteFile());
    writeInstrument (dir.child ("Again.r8i"), {splitRecord ("low", 1, 2)});
    const auto again = bank.loadInstrumentFile (dir.child ("Again.r8i"), dir.file(), log);
    ASSERT_NE (again, nullptr);
    // This is the same sample object as the first file's low split.
    EXPECT_EQ (again->records[0].getSample(), low.getSample());
}

struct InstrumentProblem
{
    const char* name;
    std::function<void (const hvtest::TempDir&)> prepare;
    std::string expected; // the log line, with "{dir}" for the folder (samples are in "wav")
};

class SoundBankInstrumentProblem : public testing::TestWithParam<InstrumentProblem>
{
};

TEST_P (SoundBankInstrumentProblem, IsLoggedAndRefused)
{
    hvtest::TempDir dir;
    GetParam().prepare (dir);
    QRN_SoundBank_R8 bank;
    std::vector<std::string> log;
    // Samples are looked up in "wav" under the folder.
    EXPECT_EQ (bank.loadInstrumentFile (dir.child ("I.r8i"), dir.child ("wav"), log), nullptr);
    std::string expected = GetParam().expected;
    const auto at = expected.find ("{dir}");
    // Only the first "{dir}" is replaced.
    if (at != std::string::npos)
        expected.replace (at, 5, dir.path());
    EXPECT_EQ (log, std::vector<std::string>{expected});
}

// Each problem logs exactly one line that names the file or path at fault, and loadInstrumentFile
// returns null.
INSTANTIATE_TEST_SUITE_P (
    Files, SoundBankInstrumentProblem,
    testing::Values (
        InstrumentProblem{"Missing", [] (const hvtest::TempDir&) {}, "File Error: {dir}/I.r8i"},
        InstrumentProblem{"NotAnInstrument",
                          [] (const hvtest::TempDir& d) { writeBytes (d.child ("I.r8i"), Bytes (500, 7)); },
                          "File Error: {dir}/I.r8i"},
        InstrumentProblem{"MoreEntriesThanRecords",
                          [] (const hvtest::TempDir& d)
                          {
                              auto first = splitRecord ("s", 1, 2);
                              // The first record is marked last although a second one follows.
                              first.head.setLastRecord (true);
                              writeInstrument (d.child ("I.r8i"), {first, splitRecord ("s", 1, 2)});
                          },
                          "File Split Num Error: {dir}/I.r8i"},
        InstrumentProblem{"MissingWave",
                          [] (const hvtest::TempDir& d)
                          { writeInstrument (d.child ("I.r8i"), {splitRecord ("s", 1, 2)}); },
                          "Sample File Error: {dir}/wav/s.wav"},
        InstrumentProblem{"StereoWave",
                          [] (const hvtest::TempDir& d)
                          {
                              writeInstrument (d.child ("I.r8i"), {splitRecord ("s", 1, 2)});
                              // The wave has two channels.
                              writeBytes (d.child ("wav/s.wav"), monoWav (10, 16, 2));
                          },
                          "Sample File Channel Error: {dir}/wav/s.wav"},
        InstrumentProblem{"FloatWave",
                          [] (const hvtest::TempDir& d)
                          {
                              writeInstrument (d.child ("I.r8i"), {splitRecord ("s", 1, 2)});
                              // Format tag 3 with 32 bits per sample.
                              writeBytes (d.child ("wav/s.wav"), monoWav (10, 32, 1, 3));
                          },
                          "Sample File Format Error: {dir}/wav/s.wav"},
        InstrumentProblem{"SampleOutsideTheFolder",
                          [] (const hvtest::TempDir& d)
                          {
                              // The name "../s" leaves the samples folder, and the error reports
                              // the path as given.
                              writeInstrument (d.child ("I.r8i"), {splitRecord ("../s", 1, 2)});
                              writeBytes (d.child ("s.wav"), monoWav (10));
                          },
                          "Sample File Path Error: ../s.wav"},
        InstrumentProblem{"AbsoluteSample",
                          [] (const hvtest::TempDir& d)
                          { writeInstrument (d.child ("I.r8i"), {splitRecord ("/etc/s", 1, 2)}); },
                          "Sample File Path Error: /etc/s.wav"},
        InstrumentProblem{"EndPastTheSample",
                          [] (const hvtest::TempDir& d)
                          {
                              // 0x7FFFFFFF frames × 2 is 0xFFFFFFFE bytes, far past the 20-byte
                              // wave.
                              writeInstrument (d.child ("I.r8i"), {splitRecord ("s", 1, 0x7FFFFFFF)});
                              writeBytes (d.child ("wav/s.wav"), monoWav (10));
                          },
                          "Sample Range Error: {dir}/I.r8i"}),
    [] (const testing::TestParamInfo<InstrumentProblem>& info) { return std::string (info.param.name); });
} // namespace
