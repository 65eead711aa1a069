// The binary format: known bytes, round trips, old versions, corrupt inputs, busy lists,
// safe saves.
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

#include "dataobjects/UniCompress.h"
#include "tests/dataobjects/StoreTestSupport.h"
#include "tests/dataobjects/StoreTreeBuilder.h"

namespace fs = std::filesystem;

namespace {
// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, because
// the stream fails and the iterators meet at once.
std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads bytes through LoadFromStream; answers the error text ("" on success).
std::string LoadError(TUniversalList& list, const std::vector<uint8_t>& bytes) {
    // The stream wraps a copy of the bytes, so the caller's vector is left as it was.
    TMemoryStream s(bytes);
    try {
        // If the scope is in message mode, a failed load answers false instead of throwing, and
        // the caller gets "failed without text". A real text comes back only when exceptions are
        // on.
        return list.LoadFromStream(s, "", false) ? "" : "failed without text";
    } catch (const EUniListError& e) {
        // Only EUniListError and the types derived from it are caught here; any other exception
        // still reaches the test.
        return e.what();
    }
}
} // namespace

TEST(StoreFormat, EmptyListKnownBytes) {
    TStoreScope scope;
    TUniversalList list;
    // The bytes are compared as a whole table and are not taken apart here. The test only relies
    // on index 10 changing with the version asked for.
    const std::vector<uint8_t> expected = {0x01, 0x45, 0xAD, 0xF4, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
                                           0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xC0, 0xD5, 0xE1, 0x40, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
    EXPECT_EQ(SavedBytes(list, false, 0), expected); // exactly these bytes, nothing after them
    std::vector<uint8_t> v15 = expected;
    // Saving the same empty list as version 15 changes exactly one byte: index 10 becomes 15, and
    // every other byte stays the same.
    v15[10] = 15;
    EXPECT_EQ(SavedBytes(list, false, 15), v15);
    // A header whose first byte is not 1 loads all the same.
    std::vector<uint8_t> odd = expected;
    // Only byte 0 is changed. The magic bytes that follow it are left alone, so the loader's
    // header check still passes.
    odd[0] = 0x77;
    EXPECT_EQ(LoadError(list, odd), "");
}

TEST(StoreFormat, PasswordCheckValueAndFlag) {
    TStoreScope scope;
    // The check value is a sum of each byte times its 1-based position. An empty password
    // therefore gives 0.
    EXPECT_EQ(UniPasswordCheckValue(""), 0);
    // "AB" gives 1*65 + 2*66 = 197. That is the 197 seen in the header written below, after a
    // password flag of 1.
    EXPECT_EQ(UniPasswordCheckValue("AB"), 1 * 65 + 2 * 66);
    // A single 0xFF counts as 255, not -1, so bytes are treated as unsigned.
    EXPECT_EQ(UniPasswordCheckValue("\xFF"), 255);
    TUniversalList list;
    TMemoryStream s;
    list.WriteHeader(s, "AB", 16);
    // With a password the header carries flag 1 and check value 197, and the version 16 sits at
    // index 10 as in the empty-list bytes.
    EXPECT_EQ(s.Bytes(), (TStreamBytes{1, 0x45, 0xAD, 0xF4, 0x4E, 1, 197, 0, 0, 0, 16, 0}));
}

// Both versions are tried, each compressed and plain. Every saved stream must load and save again
// to exactly the same bytes.
TEST(StoreFormat, EveryKindRoundTripsByteForByte) {
    TStoreScope scope;
    // Messages are off, so any failed load throws and stops the test with its text.
    scope.Messages(false);
    TUniversalList tree;
    BuildEveryKindTree(tree);
    for (int32_t version : {15, 16}) {
        for (bool compress : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (compress ? " compressed" : " plain"));
            const std::vector<uint8_t> first = SavedBytes(tree, compress, version);
            TMemoryStream s(first);
            TUniversalList back;
            ASSERT_TRUE(back.LoadFromStream(s, "", false));
            // Byte-for-byte equality after a second save shows that the load kept every field the
            // save writes, for this version and this compression.
            EXPECT_EQ(SavedBytes(back, compress, version), first);
            // Spot checks of the values read.
            TUniversalObject* root = back.FindByKey(101);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->Name, "Geometrie \xE4");
            // State is compared with the source tree's first item, so the object's state survives
            // the trip unchanged.
            EXPECT_EQ(root->State(), tree.Items(0)->State());
            EXPECT_EQ(back.HeaderInt(), 99);
            double d;
            // GetDouble answers a non-null pointer when property 14 exists and writes its value
            // into d.
            EXPECT_NE(root->GetDouble(14, d), nullptr);
            EXPECT_EQ(d, -0.125);
            std::u16string w;
            root->GetWideString(31, w);
            EXPECT_EQ(w, u"Ankerplatte");
            // FindLongProp answers the base type, so dynamic_cast both checks the kind that was
            // read and gives access to its value.
            auto* image = dynamic_cast<TPr_Image*>(root->FindLongProp(1018));
            ASSERT_NE(image, nullptr);
            ASSERT_NE(image->GetPicture(), nullptr);
            EXPECT_EQ(image->GetPicture()->Type, 10);
            auto* chars = dynamic_cast<TPr_CharN*>(root->FindLongProp(1003));
            ASSERT_NE(chars, nullptr);
            // The text is twenty characters long, matching the fixed width this char kind is given
            // in the tree builder.
            EXPECT_EQ(chars->GetValue(), "zwanzig Zeichen und ");
            TUniversalObject* child = back.FindByKey(106);
            ASSERT_NE(child, nullptr);
            ASSERT_NE(child->ChildList(), nullptr);
            // A child list that was saved empty comes back as an empty list, not as a null
            // pointer.
            EXPECT_EQ(child->ChildList()->Count(), 0);
            EXPECT_EQ(back.FindByKey(5), nullptr); // the multi-list's objects are not in the tree
            auto* multi = dynamic_cast<TPr_MultiList*>(root->FindLongProp(1030));
            ASSERT_NE(multi, nullptr);
            ASSERT_NE(multi->ObjectsIfAny(), nullptr);
            EXPECT_NE(multi->ObjectsIfAny()->FindByKey(5), nullptr);
            // The multi-list holds objects only. Its integer part stays absent (null) after
            // loading rather than being created empty.
            EXPECT_EQ(multi->IntegersIfAny(), nullptr);
        }
    }
    // A version-15 stream leaves out the character kinds' length field.
    EXPECT_LT(SavedBytes(tree, false, 15).size(), SavedBytes(tree, false, 16).size());
    // A clone saves to the same bytes as its source.
    TUniversalList clone;
    // Assign's flag and number arguments are passed as they stand. The header fields are then
    // copied one by one, so any byte difference can only come from what Assign copied.
    clone.Assign(&tree, false, true, 0, false);
    clone.Date = tree.Date;
    clone.StoredWord = tree.StoredWord;
    clone.StoredByte = tree.StoredByte;
    clone.SetHeaderInt(tree.HeaderInt());
    EXPECT_EQ(SavedBytes(clone, false, 16), SavedBytes(tree, false, 16));
}

TEST(StoreFormat, FilesRoundTripAndNeverLeaveTemporaryFiles) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    TUniversalList tree;
    BuildEveryKindTree(tree);
    // The trailing slash makes base a folder prefix, and each row's file name is appended to it.
    const std::string base = folder.File("sub/");            // created by the first save
    // Widening char by char is only correct because every character in the path is ASCII.
    const std::u16string wideBase(base.begin(), base.end()); // the temporary folder's name is ASCII
    // Versions 15 and 16, compressed and not; saved through one entry point, loaded through
    // the other (the wide name is stored as UTF-8 on disk).
    struct Row {
        int32_t Version;
        bool Compress;
        bool SaveWide;
        std::string Name;
        std::u16string WideName;
    };
    // Each row saves through the narrow or the wide entry point and loads through the other one.
    // The third row's narrow name is the UTF-8 spelling of its wide name, which checks how wide
    // names are stored on disk.
    const Row rows[] = {{16, true, false, "projekt.rzq", u"projekt.rzq"},
                        {15, true, true, "projekt-15.rzq", u"projekt-15.rzq"},
                        {16, false, true, "farben-\xC3\xA4\xC3\xBC.qcd", u"farben-äü.qcd"},
                        {15, false, false, "austausch-15.qcd", u"austausch-15.qcd"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string name = base + row.Name;
        const std::u16string wide = wideBase + row.WideName;
        if (row.SaveWide)
            ASSERT_TRUE(tree.SaveToFileW(wide, row.Compress, "", false, row.Version));
        else
            ASSERT_TRUE(tree.SaveToFile(name, row.Compress, "", false, row.Version));
        // The file is read back as raw bytes to compare it with an in-memory save of the same
        // tree. This shows the file path adds nothing to the stream.
        const std::vector<uint8_t> onDisk = ReadFile(name);
        // A compressed save must begin with the coder id, and a plain save must not.
        EXPECT_EQ(UniStartsWithCoderId(onDisk), row.Compress);
        EXPECT_EQ(onDisk, SavedBytes(tree, row.Compress, row.Version));
        TUniversalList back;
        // The entry point is flipped: a file saved by wide name is loaded by narrow name, and the
        // other way round.
        if (row.SaveWide)
            ASSERT_TRUE(back.LoadFromFile(name, "", true));
        else
            ASSERT_TRUE(back.LoadFromFileW(wide, "", true));
        // FileName holds the narrow name even after a load by wide name.
        EXPECT_EQ(back.FileName, name);
        EXPECT_EQ(SavedBytes(back, row.Compress, row.Version), onDisk);
        EXPECT_NE(back.FindByKey(106), nullptr);
    }
    size_t files = 0;
    // Every entry in the folder is counted. Four rows with four different names must leave exactly
    // four files.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.Path / "sub")) ++files;
    EXPECT_EQ(files, 4u); // no temporary file left behind
}

TEST(StoreFormat, AFailedSaveKeepsThePreviousFile) {
    TStoreScope scope;
    TTempFolder folder;
    const std::string name = folder.File("a.rzq");
    TUniversalList first;
    // The first list is saved plain and its bytes are kept, so a failed save can be shown to have
    // left them alone.
    first.Add(1, 0, 1, "alt");
    ASSERT_TRUE(first.SaveToFile(name, false, "", false, 0));
    const std::vector<uint8_t> before = ReadFile(name);

    TUniversalList second;
    second.Add(2, 0, 2, "neu");
    // The hook throws during the save. This stands in for a failure in the middle of writing.
    second.OnBeforeSave = [](TUniversalList*) { throw std::runtime_error("Datenträger voll"); };
    // In message mode the failure is reported as a message and the save answers false. With
    // messages off, the same failure throws EUniListWriteError.
    scope.Messages(true);
    EXPECT_FALSE(second.SaveToFile(name, true, "", false, 0));
    // The store's own line comes first, then the hook's exception text after a CRLF.
    EXPECT_EQ(scope.LastText(), "Die Daten der Universalliste wurden nicht ordnungsgemäß in die Datei " +
                                    name + " gespeichert.\r\nDatenträger voll");
    // A failed save must still leave the list idle; otherwise every later load or save would be
    // refused as busy.
    EXPECT_EQ(second.BusyState(), 0);
    scope.Messages(false);
    EXPECT_THROW(second.SaveToFile(name, true, "", false, 0), EUniListWriteError);
    // Even after two failed attempts, the earlier file keeps its bytes.
    EXPECT_EQ(ReadFile(name), before);
    EXPECT_EQ(folder.EntryCount(), 1u); // no temporary file left behind

    // A folder that cannot be made: the failure is reported, nothing is claimed saved.
    std::ofstream(folder.File("plain")) << "x";
    // The missing folder has to surface as a write error rather than as a quiet false or a
    // success.
    EXPECT_THROW(first.SaveToFile(folder.File("plain/sub/b.rzq"), false, "", false, 0), EUniListWriteError);
}

// A failed save is judged by its outcome: the list keeps the file name it had, also when the
// failure carries no text of its own (here an exception without one from OnBeforeSave).
TEST(StoreFormat, FailedSaveKeepsTheOldFileName) {
    TStoreScope scope;
    TTempFolder folder;
    const std::string old = folder.File("old.rzq");
    const std::string next = folder.File("new.rzq");
    TUniversalList list;
    // After this save FileName is old, which the later checks compare against.
    ASSERT_TRUE(list.SaveToFile(old, false, "", true, 0));
    ASSERT_EQ(list.FileName, old);
    list.OnBeforeSave = [](TUniversalList*) { throw std::runtime_error(""); };
    // The hook's exception has an empty text. The report then holds only the store's line, with no
    // CRLF and nothing after it.
    EXPECT_FALSE(list.SaveToFile(next, false, "", true, 0));
    EXPECT_EQ(scope.LastText(), "Die Daten der Universalliste wurden nicht ordnungsgemäß in die Datei " +
                                    next + " gespeichert.");
    EXPECT_EQ(list.FileName, old);
    // The target file must not exist after the failed save, so no partial file is left under the
    // new name.
    EXPECT_FALSE(fs::exists(next));
    // A thrown int, which is not a std::exception, is still turned into EUniListWriteError.
    list.OnBeforeSave = [](TUniversalList*) { throw 42; };
    scope.Messages(false);
    EXPECT_THROW(list.SaveToFile(next, false, "", true, 0), EUniListWriteError);
    EXPECT_EQ(list.FileName, old);
    list.OnBeforeSave = nullptr;
    // With the hook removed the save goes through, and only then does FileName change to the new
    // name.
    EXPECT_TRUE(list.SaveToFile(next, false, "", true, 0));
    EXPECT_EQ(list.FileName, next);
}

// A new file takes the mode the process's file-creation mask allows; a replaced file keeps its
// own mode. The save leaves the process's mask as it was.
TEST(StoreFormat, SavedFileModeComesFromTheReplacedFileOrTheMask) {
    TStoreScope scope;
    TTempFolder folder;
    // umask can only be read by setting it, so the old mask is taken this way and put straight
    // back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    TUniversalList list;
    const std::string name = folder.File("m.rzq");
    ASSERT_TRUE(list.SaveToFile(name, false, "", false, 0));
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // A new file gets 0666 with the mask's bits removed; with mask 022 that is 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    // Saving over the file changed to 0640 must keep 0640 instead of going back to the mask's
    // mode.
    ASSERT_TRUE(list.SaveToFile(name, false, "", false, 0));
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The mask is read again the same way to show the saves did not leave it changed.
    const mode_t after = ::umask(022);
    ::umask(after);
    EXPECT_EQ(after, mask);
}

// A save whose envelope fails (here: an unknown pack mode) reports the failure with the
// store's texts, leaves the list as it was and idle, and never claims success.
TEST(StoreFormat, AFailedEnvelopeFailsTheSave) {
    TStoreScope scope;
    TTempFolder folder;
    const std::string name = folder.File("p.rzq");
    TUniversalList list;
    list.Add(1, 0, 1, "o");
    ASSERT_TRUE(list.SaveToFile(name, false, "", false, 0));
    const std::vector<uint8_t> before = ReadFile(name);
    // Pack mode 7 is an unknown mode, so only a compressed save, which goes through the envelope,
    // can fail here.
    UniPackMode = 7; // the scope puts the pack mode back
    const std::string inner = std::string(UniText::Envelope) + "\r\nPacker - Unbekannter Packmodus!";
    const std::string streamText =
        "Die Daten der Universalliste wurden nicht ordnungsgemäß in den externen MemoryStream gespeichert.";
    const std::string fileText =
        "Die Daten der Universalliste wurden nicht ordnungsgemäß in die Datei " + name + " gespeichert.";
    TMemoryStream stream;
    // A stream save in message mode reports only the stream line. The packer's inner text is not
    // added to the message.
    EXPECT_FALSE(list.SaveToStream(stream, true, "", 0));
    EXPECT_EQ(scope.LastText(), streamText); // as a message, alone
    EXPECT_FALSE(list.SaveToFile(name, true, "", false, 0));
    // A file save in message mode reports the file line, then CRLF and the envelope's inner text.
    EXPECT_EQ(scope.LastText(), fileText + "\r\n" + inner);
    scope.Messages(false);
    try {
        list.SaveToStream(stream, true, "", 0);
        ADD_FAILURE() << "saved";
    } catch (const EUniListWriteError& e) {
        // Thrown, the stream save's exception carries both the outer line and the inner text,
        // unlike the stream message above.
        EXPECT_EQ(std::string(e.what()), streamText + "\r\n" + inner);
    }
    EXPECT_THROW(list.SaveToFile(name, true, "", false, 0), EUniListWriteError);
    // After the failures the list is idle, still holds its one object, and the file still has the
    // bytes from the plain save.
    EXPECT_EQ(list.BusyState(), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(ReadFile(name), before);
    EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST(StoreFormat, ReadOnlyFileIsRefused) {
    TStoreScope scope;
    TTempFolder folder;
    const std::string name = folder.File("ro.qcd");
    TUniversalList list;
    ASSERT_TRUE(list.SaveToFile(name, false, "", false, 0));
    // Setting only the read bits takes away every write permission on the file.
    fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string text =
        "Die Datei >" + name + "< ist schreibgeschützt vorhanden und kann nicht überschrieben werden.";
    // The save refuses at once with the read-only text, with no inner line added.
    EXPECT_FALSE(list.SaveToFile(name, false, "", false, 0));
    EXPECT_EQ(scope.LastText(), text);
    scope.Messages(false);
    try {
        list.SaveToFile(name, false, "", false, 0);
        FAIL();
    } catch (const EUniListWriteError& e) {
        // With messages off the same text arrives as EUniListWriteError.
        EXPECT_EQ(std::string(e.what()), text);
    }
}

TEST(StoreFormat, BusyListRefusesReentrantLoadAndSave) {
    TStoreScope scope;
    TTempFolder folder;
    const std::string name = folder.File("busy.rzq");
    TUniversalList list;
    list.Add(1, 0, 1, "o");
    std::vector<std::string> inner;
    // The hook runs while the outer save is in progress, so BusyState is 1. Each call made from
    // inside it must be refused with the busy text and leave the list unchanged.
    list.OnBeforeSave = [&](TUniversalList* self) {
        EXPECT_EQ(self->BusyState(), 1);
        TMemoryStream s;
        EXPECT_FALSE(self->SaveToStream(s, false, "", 0));
        inner.push_back(scope.LastText());
        EXPECT_FALSE(self->SaveToFile(name + ".2", false, "", false, 0));
        inner.push_back(scope.LastText());
        EXPECT_FALSE(self->LoadFromFile(name, "", false));
        inner.push_back(scope.LastText());
        // The refused inner load did not clear the list, so its one object is still there.
        EXPECT_EQ(self->Count(), 1);
    };
    // The hook is held aside for the first save, which only has to create the file that the inner
    // load asks for.
    auto handler = std::move(list.OnBeforeSave);
    ASSERT_TRUE(list.SaveToFile(name, false, "", false, 0)); // the file the inner load asks for
    list.OnBeforeSave = std::move(handler);
    // This outer save still succeeds even though all three inner calls were refused.
    ASSERT_TRUE(list.SaveToFile(name, false, "", false, 0));
    ASSERT_EQ(inner.size(), 3u);
    for (const auto& text : inner)
        EXPECT_EQ(text, "Diese Aktion ist zur Zeit nicht möglich, da die Liste beschäftigt ist!");
    // After the save the busy state goes back to 0.
    EXPECT_EQ(list.BusyState(), 0);
    scope.Messages(false);
    // With messages off, the same refusals show up as a read error for the load and a write error
    // for the save.
    list.OnBeforeSave = [&](TUniversalList* self) {
        TMemoryStream s;
        EXPECT_THROW(self->LoadFromStream(s, "", false), EUniListReadError);
        EXPECT_THROW(self->SaveToStream(s, false, "", 0), EUniListWriteError);
    };
    ASSERT_TRUE(list.SaveToFile(name, false, "", false, 0));
}

TEST(StoreFormat, PasswordMismatchesAndEnvelope) {
    TStoreScope scope;
    scope.Messages(false);
    TUniversalList list;
    list.Add(1, 0, 1, "geheim")->SetLongInt(5, 5);
    TMemoryStream protectedStream;
    ASSERT_TRUE(list.SaveToStream(protectedStream, true, "pw", 0));
    TUniversalList back;
    // The load runs on a copy so that protectedStream keeps its bytes for the rows below.
    TMemoryStream copy = protectedStream;
    ASSERT_TRUE(back.LoadFromStream(copy, "pw", false));
    EXPECT_NE(back.FindByKey(1), nullptr);
    TMemoryStream plain;
    ASSERT_TRUE(list.SaveToStream(plain, false, "", 0));
    // A list saved without password and loaded with one; and an enciphered list loaded
    // without the password, whose header is unreadable then.
    struct Row {
        TMemoryStream* Stream;
        const char* Password;
        const char* Text;
    };
    // Three mismatches are tried. A plain list with a password gives the password text. An
    // enciphered list without the right password cannot have its header read and counts as no
    // valid list.
    for (const Row& row :
         {Row{&plain, "pw", "Das angegebene Paßwort ist falsch!"},
          Row{&protectedStream, "", "Diese Datei ist keine gültige UniversalListe !"},
          Row{&protectedStream, "falsch", "Diese Datei ist keine gültige UniversalListe !"}}) {
        TMemoryStream s = *row.Stream;
        try {
            back.LoadFromStream(s, row.Password, false);
            ADD_FAILURE() << "loaded";
        } catch (const EUniListReadError& e) {
            EXPECT_EQ(std::string(e.what()), row.Text);
        }
        // Each failed load leaves the list empty and idle, although the load before it had filled
        // it.
        EXPECT_EQ(back.Count(), 0);
        EXPECT_EQ(back.BusyState(), 0);
    }
    // In place, the caller's stream holds the decoded list afterwards.
    TMemoryStream compressed;
    // A version-15 compressed save makes the coder id check and the byte comparison below
    // meaningful.
    ASSERT_TRUE(list.SaveToStream(compressed, true, "", 15));
    ASSERT_TRUE(UniStartsWithCoderId(compressed.Bytes()));
    // The last argument asks for the load in place, so afterwards the caller's stream holds the
    // decoded bytes and not the compressed ones.
    ASSERT_TRUE(back.LoadFromStream(compressed, "", true));
    const TStreamBytes& decoded = compressed.Bytes();
    // The decoded stream equals a plain version-15 save of the same list.
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.end()), SavedBytes(list, false, 15));
}

TEST(StoreFormat, OldVersionsAreRead) {
    TStoreScope scope;
    scope.Messages(false);
    // Version 10: a long legacy property of kind 26 is skipped, the following text has no int16;
    // a DateTime's int32 mode 300 reads as 0; a choice holds a single int32; a graphic link
    // reads its first int32 into the items and the next into its first field.
    TBytes b;
    // A hand-built version-10 stream holding one object with five long records.
    b.Header(10).ListHead(1).ObjectHead(10, 7, "alt");
    b.U8(5).I32(5);
    // The kind-26 record and every byte after its tail are consumed and dropped. Reading goes on
    // with the next record.
    b.U8(7).U8(26).PropertyBaseV4to10(1, 0).LongTailV4to10("weg").I32(1).I32(2).Str("legacy").U8(9);
    b.U8(7).U8(0).PropertyBaseV4to10(2, 3).LongTailV4to10("Text").Str("Wert");
    b.U8(7).U8(27).PropertyBaseV4to10(3, 0).LongTailV4to10("Zeit").I32(0).I32(0).F64(1).F64(0).F64(2).I32(
        300);
    b.U8(7).U8(20).PropertyBaseV4to10(4, 0).LongTailV4to10("Wahl").I32(11).I32(7);
    b.U8(7).U8(23).PropertyBaseV4to10(5, 0).LongTailV4to10("").I32(42).I32(8).I32(9).U8(1).U8(2);
    b.U8(6);
    b.U8(4).U8(2);
    TUniversalList list;
    // An empty error text means the load succeeded.
    ASSERT_EQ(LoadError(list, b.Data), "");
    TUniversalObject* o = list.FindById(7, 0);
    ASSERT_NE(o, nullptr);
    // Five long records were written and the kind-26 one was skipped, which leaves 4.
    ASSERT_EQ(o->LongPropList()->Count(), 4);
    auto* text = dynamic_cast<TPr_Text*>(o->FindLongProp(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), "Wert");
    EXPECT_EQ(text->TextInt16, -1);
    EXPECT_EQ(text->AttributeFlags, 3);
    EXPECT_EQ(text->ChangeFlags(), 9);
    auto* dt = dynamic_cast<TPr_DateTime*>(o->FindLongProp(3));
    ASSERT_NE(dt, nullptr);
    // The stored mode 300 comes back as 0, and the third double, 2, becomes Maximum.
    EXPECT_EQ(dt->Mode, 0);
    EXPECT_EQ(dt->Maximum, 2);
    auto* choice = dynamic_cast<TPr_Choose*>(o->FindLongProp(4));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->ChooseInt, 11);
    // Only one int32 is stored for the choice's items, so the list has a single 7.
    EXPECT_EQ(choice->Items.Values(), (std::vector<int32_t>{7}));
    EXPECT_EQ(choice->ChangeFlags(), 9); // reading keeps the stored flags
    auto* graphic = dynamic_cast<TPr_GraphicLink*>(o->FindLongProp(5));
    ASSERT_NE(graphic, nullptr);
    // The graphic link's first int32, 42, goes into its items, and the following 8, 9 and the
    // second byte fill its fields.
    EXPECT_EQ(graphic->Items.Values(), (std::vector<int32_t>{42}));
    EXPECT_EQ(graphic->Fields.Int1, 8);
    EXPECT_EQ(graphic->Fields.Int2, 9);
    EXPECT_EQ(graphic->Fields.Byte2, 2);

    // Version 12: a long table of three columns has no second integer list (one 0 per column)
    // and the long records carry the legacy attribute values of key 1.
    {
        TBytes t;
        // Writes a version-12 long record head up to its name and the fields after it. The table
        // and each column share this layout.
        auto longHead12 = [&](uint8_t kind, int32_t id, const std::string& name) {
            t.U8(7).U8(kind).I32(id).U8(0).U8(0).F64(36526.0).I16(0).I32(0); // up to the flags
            t.I16(0).Str(name).I32(0).I32(0).I32(0).I32(0).I32(6).U8(7).U8(8);
        };
        t.Header(12).ListHead(1).ObjectHead(12, 3, "t").U8(5).I32(1);
        longHead12(19, 1, "Tabelle");
        // The table's own data follows its head, and then a nested group of three column records.
        t.I32(30).U8(5).I32(3);
        for (int32_t c = 1; c <= 3; ++c) {
            longHead12(14, c, "Spalte");
            // Column c gets value c and range -10 to 10, so the three columns can be told apart.
            t.I32(0).I32(0).F64(c).F64(-10).F64(10);
        }
        t.U8(6).U8(21).I32(1).I32(4).I32(24).I32(64).I32(24).I16(-7);
        t.U8(6).U8(4).U8(2);
        // The same list is loaded again, and its earlier contents are replaced by this stream's
        // object.
        ASSERT_EQ(LoadError(list, t.Data), "");
        auto* table = dynamic_cast<TPr_Table*>(list.Items(0)->FindLongProp(1));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->ColumnCount(), 3);
        // The int32 count 1 followed by 4 gives a first integer list of {4}.
        EXPECT_EQ(table->IntegerList1.Values(), (std::vector<int32_t>{4}));
        // Version 12 stores no second list, so the loader fills in one 0 for each of the three
        // columns.
        EXPECT_EQ(table->IntegerList2.Values(), (std::vector<int32_t>{0, 0, 0}));
        EXPECT_EQ(table->TableInt16, -7);
        ASSERT_NE(table->AttributeTable(), nullptr);
        ASSERT_EQ(table->AttributeTable()->Count(), 1);
        // The attribute table gets one row for key 1, built from the legacy values in the long
        // head.
        EXPECT_EQ(table->AttributeTable()->Rows(0)->Values(), (std::vector<int32_t>{1, 6, 7, 0, 0}));
    }

    // Link fields after the text: none before version 6, the type and the first id from
    // version 6, the second id from version 7; long and short records alike.
    for (int16_t version : {5, 6, 7}) {
        SCOPED_TRACE(version);
        TBytes l;
        // The same object with one long link and one short link is built for versions 5, 6 and 7.
        // Only the trailing link fields differ.
        l.Header(version).ListHead(1).ObjectHead(version, 1, "o");
        l.U8(5).I32(1).U8(7).U8(pkLink).PropertyBaseV4to10(1, 0).LongTailV4to10("Verweis").Str("lang");
        if (version > 5) l.U8(3).I32(31);
        if (version > 6) l.I32(32);
        l.U8(6).U8(9).I32(1).U8(11).U8(pkLink).PropertyBaseV4to10(2, 0).Str("kurz");
        if (version > 5) l.U8(4).I32(41);
        if (version > 6) l.I32(42);
        l.U8(10).U8(4).U8(2);
        ASSERT_EQ(LoadError(list, l.Data), "");
        auto* longLink = dynamic_cast<TPr_Link*>(list.Items(0)->FindLongProp(1));
        auto* shortLink = dynamic_cast<TPr_Link_Short*>(list.Items(0)->FindShortProp(2));
        ASSERT_NE(longLink, nullptr);
        ASSERT_NE(shortLink, nullptr);
        EXPECT_EQ(longLink->GetValue(), "lang");
        // Without stored link fields the loader uses type 1 and ids 0.
        EXPECT_EQ(longLink->LinkType, version > 5 ? 3 : 1);
        EXPECT_EQ(longLink->LinkId1, version > 5 ? 31 : 0);
        EXPECT_EQ(longLink->LinkId2, version > 6 ? 32 : 0);
        EXPECT_EQ(shortLink->GetValue(), "kurz");
        EXPECT_EQ(shortLink->LinkType, version > 5 ? 4 : 1);
        EXPECT_EQ(shortLink->LinkId1, version > 5 ? 41 : 0);
        EXPECT_EQ(shortLink->LinkId2, version > 6 ? 42 : 0);
    }

    // Short attribute flags: absent in version 2 (with the timestamp and stored word), an int32
    // in version 3, one byte in version 4.
    for (int16_t version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        TBytes s;
        s.Header(version).ListHead(1).ObjectHead(version, 1, "o");
        // One short double record with id 8. The version decides which fields come before its
        // value.
        s.U8(9).I32(1).U8(11).U8(14).I32(8).U8(1).U8(0);
        if (version == 3)
            s.F64(40000.0).I16(5).I32(0x01020304);
        else if (version == 4)
            s.F64(40000.0).I16(5).U8(0x44);
        s.F64(2.75).U8(10).U8(4).U8(2);
        ASSERT_EQ(LoadError(list, s.Data), "");
        auto* d = dynamic_cast<TPr_Double_Short*>(list.Items(0)->FindShortProp(8));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->AttributeFlags, version == 2 ? 0 : version == 3 ? 0x01020304 : 0x44);
        // Version 2 stores no timestamp, so the loader's default 36526.0 appears, and the stored
        // word is 0.
        EXPECT_EQ(d->Timestamp, version == 2 ? 36526.0 : 40000.0);
        EXPECT_EQ(d->StoredWord, version == 2 ? 0 : 5);
        EXPECT_EQ(d->Value(), 2.75);
        EXPECT_EQ(list.Items(0)->StoredInt2, 0);
        // Before version 15 the object's state is stored in one byte.
        EXPECT_EQ(list.Items(0)->State(), 8); // one byte before version 15
    }
}

TEST(StoreFormat, CurrentShortRecordsKnownBytes) {
    // Marker 11, kind, id, change flags, rights bit, timestamp, stored word, attribute flags,
    // table flag, value. A table flag other than 1 means no table follows.
    struct TRecord {
        uint8_t Kind;
        int32_t Id;
        uint8_t TableFlag;
        double Real;    // pkDouble
        int32_t Number; // pkLongInt and pkBoolean
    };
    const TRecord records[] = {
        {pkDouble, 8, 0, 2.75, 0},
        {pkLongInt, 9, 0, 0, -7},
        {pkBoolean, 10, 0, 0, 1},
        {pkDouble, 11, 2, -0.5, 0},
    };
    // Builds everything up to the value for one record. Each field gets a distinct value, so a
    // field shifted on reading would show up as a mismatch.
    auto head = [](TBytes& b, const TRecord& r) {
        b.U8(11).U8(r.Kind).I32(r.Id).U8(1).U8(2).F64(40000.5).I16(5).I32(0x01020304).U8(r.TableFlag);
    };
    // Doubles take 8 bytes and long ints 4; a boolean takes one byte, 0 or 1.
    auto value = [](TBytes& b, const TRecord& r) {
        if (r.Kind == pkDouble)
            b.F64(r.Real);
        else if (r.Kind == pkLongInt)
            b.I32(r.Number);
        else
            b.U8(uint8_t(r.Number));
    };
    TBytes s;
    s.Header(16).ListHead(1).ObjectHead(16, 1, "o").U8(9).I32(4);
    // recordsAt and recordsEnd mark where the four records start and end, so the cut loop below
    // only ends streams inside them.
    const size_t recordsAt = s.Data.size();
    for (const TRecord& r : records) {
        head(s, r);
        value(s, r);
    }
    const size_t recordsEnd = s.Data.size();
    s.U8(10).U8(4).U8(2);

    TUniversalList list;
    ASSERT_EQ(LoadError(list, s.Data), "");
    for (const TRecord& r : records) {
        SCOPED_TRACE(r.Id);
        TCustomPropertyObject* p = list.Items(0)->FindShortProp(r.Id);
        // The record with table flag 2 loads too; any flag other than 1 means no table follows.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Kind(), r.Kind);
        EXPECT_EQ(p->ChangeFlags(), 1);
        EXPECT_EQ(p->RightsBit, 2);
        EXPECT_EQ(p->Timestamp, 40000.5);
        EXPECT_EQ(p->StoredWord, 5);
        EXPECT_EQ(p->AttributeFlags, 0x01020304);
        EXPECT_EQ(p->AttributeTable(), nullptr);
        if (r.Kind == pkDouble) {
            EXPECT_EQ(static_cast<TPr_Double_Short*>(p)->Value(), r.Real);
        } else if (r.Kind == pkLongInt) {
            EXPECT_EQ(static_cast<TPr_LongInt_Short*>(p)->Value(), r.Number);
        } else {
            EXPECT_EQ(static_cast<TPr_Boolean_Short*>(p)->GetValue(), r.Number != 0);
        }
        // Written back: the same record, with table flag 0 as there is no table.
        TBytes expected;
        // A record written back always carries table flag 0 when it has no table, even if it was
        // read with flag 2.
        head(expected, {r.Kind, r.Id, 0, 0, 0});
        value(expected, r);
        TMemoryStream written;
        p->WriteToStream(written, 16);
        EXPECT_EQ(BytesOf(written), expected.Data);
    }
    // A stream that ends inside a record is refused wherever it ends.
    for (size_t cut = recordsAt + 1; cut < recordsEnd; ++cut) {
        SCOPED_TRACE(cut);
        TUniversalList cutList;
        EXPECT_NE(LoadError(cutList, std::vector<uint8_t>(s.Data.begin(), s.Data.begin() + long(cut))), "");
    }
    // With an attribute table the table lies between the table flag and the value.
    TUniversalList owners;
    TUniversalObject& object = *owners.Add(1, 0, 1, "o");
    TPr_Double_Short* d = object.SetDouble(1.5, 12);
    // Setting one attribute gives the property a table, so the written record contains one.
    d->SetAttribute(3, 9);
    TMemoryStream withTable;
    d->WriteToStream(withTable, 16);
    const std::vector<uint8_t> bytes = BytesOf(withTable);
    ASSERT_GT(bytes.size(), size_t(23 + 8));
    // The table flag sits at index 22: 1 marker + 1 kind + 4 id + 1 flags + 1 rights bit + 8
    // timestamp + 2 word + 4 attribute flags. It is 1 here because a table follows.
    EXPECT_EQ(bytes[22], 1);
    double last;
    // The value comes last, after the table, so the final 8 bytes hold 1.5.
    std::memcpy(&last, bytes.data() + bytes.size() - 8, 8);
    EXPECT_EQ(last, 1.5);
    TUniversalObject& other = *owners.Add(2, 0, 2, "p");
    TPr_Double_Short* e = other.SetDouble(0, 12);
    // The first two bytes, marker and kind, are dropped, because ReadFromStream takes the record
    // from the id onward.
    TMemoryStream in(std::vector<uint8_t>(bytes.begin() + 2, bytes.end()));
    e->ReadFromStream(in, 16);
    // Zero bytes left over shows that the read used exactly the table and the value.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(e->Value(), 1.5);
    ASSERT_NE(e->AttributeTable(), nullptr);
    EXPECT_EQ(e->AttributeTable()->Rows(0)->Values(), (std::vector<int32_t>{3, 9}));
}

TEST(StoreFormat, CorruptInputsGiveTheStoresErrors) {
    TUniversalList tree;
    BuildEveryKindTree(tree);
    const std::vector<uint8_t> good = SavedBytes(tree, false, 16);
    auto withVersion = [&](int16_t v) {
        auto bytes = good;
        // The int16 at index 10 is the version field. memcpy stores it in the machine's byte
        // order.
        std::memcpy(&bytes[10], &v, 2);
        return bytes;
    };
    auto objectWithMarker = [](uint8_t marker) {
        TBytes b;
        // A short stream whose only unusual byte is the marker passed in.
        b.Header(16).ListHead(1).ObjectHead(16, 1, "o").U8(9).I32(0).U8(10).U8(marker).U8(4).U8(2);
        return b.Data;
    };
    auto withLongKind = [](uint8_t kind) {
        TBytes b;
        // A long record of the given kind with an otherwise empty head. Any kind the loader does
        // not accept fails inside the property list.
        b.Header(16).ListHead(1).ObjectHead(16, 1, "o").U8(5).I32(1).U8(7).U8(kind).I32(1).U8(0).U8(0);
        b.F64(0).I16(0).I32(0).U8(0).I16(0).Str("").I32(0).I32(0).I32(0).I32(0).U8(8).U8(6).U8(4).U8(2);
        return b.Data;
    };
    auto withShortKind = [](uint8_t kind) {
        TBytes b;
        // The same for a short record of the given kind.
        b.Header(16).ListHead(1).ObjectHead(16, 1, "o").U8(9).I32(1).U8(11).U8(kind).I32(1).U8(0).U8(0);
        b.F64(0).I16(0).I32(0).U8(0).U8(10).U8(4).U8(2);
        return b.Data;
    };
    auto choiceClaiming = [](int32_t count) {
        TBytes b;
        b.Header(16).ListHead(1).ObjectHead(16, 1, "o").U8(9).I32(1).U8(11).U8(20).I32(1).U8(0).U8(0);
        // The choice's item list claims count entries, but only two int32s follow.
        b.F64(0).I16(0).I32(0).U8(0).U8(21).I32(count).I32(1).I32(2).U8(10).U8(4).U8(2);
        return b.Data;
    };
    auto compressed = SavedBytes(tree, true, 16);
    auto truncatedLz = compressed;
    truncatedLz.resize(compressed.size() / 2);
    auto oversizedLz = compressed;
    // Only the first block's length bytes are changed; the rest of the container is the same.
    oversizedLz[8] = 0xFF; // the first block's length beyond the container
    oversizedLz[9] = 0x7F;
    auto truncatedPlain = good;
    truncatedPlain.resize(good.size() - 40);
    auto deep = [] {
        TBytes b;
        b.Header(16).ListHead(1);
        // 5000 objects, each holding a list with one object, nested one inside the next.
        for (int i = 0; i < 5000; ++i) b.ObjectHead(16, i, "").ListHead(1);
        return b.Data;
    }();

    auto overBuffer = compressed; // a stored block of 65534 bytes, all present
    // The container's first 8 bytes are kept, then a block head and 65534 bytes follow, as the
    // comment above says.
    overBuffer.resize(8);
    overBuffer.insert(overBuffer.end(), {0xFF, 0xFF, 0x80});
    overBuffer.resize(overBuffer.size() + 65534, 'x');
    const std::string lzRead =
        std::string(UniText::Envelope) + "\r\nPacker - Fehler beim Einlesen des Streames! (LZRW1/KH)";
    const std::string unilist =
        "Beim Laden des Memory-Streams ist im Unilistenabschnitt ein Fehler aufgetreten.";
    struct Row {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::string Text; // the exception's text
        bool VersionError;
        // InBody rows failed after the list block had begun. Their message gets the loader's
        // closing line added, while the exception text does not.
        bool InBody; // failed inside the list block: the message adds the loader's closing line
    };
    const std::vector<Row> rows = {
        {"wrong magic",
         [&] {
             auto b = good;
             // Flipping one bit in a magic byte is enough for the header to be rejected.
             b[2] ^= 1;
             return b;
         }(),
         "Diese Datei ist keine gültige UniversalListe !", false, false},
        {"too short for a header",
         {1, 0x45, 0xAD},
         "Diese Datei ist keine gültige UniversalListe !",
         false,
         false},
        {"version 1", withVersion(1),
         "Die zu öffnende UniList-Datei (Version: 1) hat ein älteres Format als benötigt wird (Version: "
         "16).\r\n"
         "Die Datei wird nicht eingelesen.",
         false, false},
        {"version 17", withVersion(17),
         "Die zu öffnende UniList-Datei (Version: 17) hat ein nicht bekanntes Format (MaxVersion: 16).\r\n"
         "Die Datei wird nicht eingelesen.",
         true, false},
        {"missing list marker",
         [&] {
             auto b = good;
             // Index 12 comes right after the header; a 7 there replaces the list marker.
             b[12] = 7;
             return b;
         }(),
         "Die zu öffnende Datei ist keine gültige Uniliste!", false, false},
        {"object block marker 15", objectWithMarker(15), "ToDoListe wird nicht mehr unterstützt!", false,
         true},
        {"object block marker 12", objectWithMarker(12), "TerminListe wird nicht mehr unterstützt!", false,
         true},
        {"long kind 24 refused", withLongKind(24),
         "Beim Laden des Memory-Streams ist in einer Propertyliste ein Fehler aufgetreten.", false, true},
        {"long kind 25 refused", withLongKind(25),
         "Beim Laden des Memory-Streams ist in einer Propertyliste ein Fehler aufgetreten.", false, true},
        {"long kind 99 refused", withLongKind(99),
         "Beim Laden des Memory-Streams ist in einer Propertyliste ein Fehler aufgetreten.", false, true},
        {"short kind 22 refused", withShortKind(22),
         "Beim Laden des Memory-Streams ist in einer Propertylist_Short ein Fehler aufgetreten.", false,
         true},
        {"short kind 25 refused", withShortKind(25),
         "Beim Laden des Memory-Streams ist in einer Propertylist_Short ein Fehler aufgetreten.", false,
         true},
        {"truncated number list", choiceClaiming(3),
         "Beim Laden des Memory-Streams der IntegerListe ist ein Fehler aufgetreten.", false, true},
        {"number list claiming 2^31-1", choiceClaiming(0x7FFFFFFF),
         "Beim Laden des Memory-Streams der IntegerListe ist ein Fehler aufgetreten.", false, true},
        {"truncated plain stream", truncatedPlain,
         "Beim Einlesen des Memory-Streams eines Objektes ist ein Fehler aufgetreten.", false, true},
        {"list without its end marker", std::vector<uint8_t>(good.begin(), good.end() - 1), unilist, false,
         true},
        {"nesting too deep", deep, unilist, false, true},
        {"truncated LZ container", truncatedLz, lzRead, false, false},
        {"LZ block longer than the container", oversizedLz, lzRead, false, false},
        {"LZ block longer than the coder's buffer", overBuffer, lzRead, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TStoreScope scope;
        scope.Messages(false);
        TUniversalList list;
        // The list starts with one object, so the checks can show that a failed load empties it.
        list.Add(1, 0, 0, "vorher");
        TMemoryStream s(row.Bytes);
        try {
            list.LoadFromStream(s, "", false);
            ADD_FAILURE() << "loaded";
        } catch (const EUniListVersionError& e) {
            EXPECT_TRUE(row.VersionError);
            EXPECT_EQ(std::string(e.what()), row.Text);
        } catch (const EUniListReadError& e) {
            EXPECT_FALSE(row.VersionError);
            EXPECT_EQ(std::string(e.what()), row.Text);
        }
        // The failed load cleared the object it started with and left the list idle.
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.BusyState(), 0);
        // Message mode: one error report with the same text, the load answers false.
        scope.Messages(true);
        TMemoryStream again(row.Bytes);
        EXPECT_FALSE(list.LoadFromStream(again, "", false));
        ASSERT_EQ(scope.Reports.size(), 1u);
        // In message mode the exact same text is reported once, as an error, and the closing line
        // is added only for InBody rows.
        EXPECT_EQ(scope.Reports[0].Text,
                  row.InBody ? row.Text + "\r\nDie Daten wurden nicht ordnungsgemäß geladen." : row.Text);
        EXPECT_EQ(scope.Reports[0].Type, umtError);
        EXPECT_EQ(list.Count(), 0);
        // The list is idle again and takes a good stream.
        TMemoryStream ok(good);
        // The good stream loads at once, so a failed load leaves no busy state behind.
        EXPECT_TRUE(list.LoadFromStream(ok, "", false));
    }
}

TEST(StoreFormat, FileLoadWrapsTheInnermostText) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    const std::string name = folder.File("kaputt.rzq");
    TBytes b;
    // A version-17 header followed by an empty list block, written to a file.
    b.Header(17).ListHead(0).U8(2);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(b.Data.data()), b.Data.size());
    TUniversalList list;
    list.Add(1, 0, 0, "x");
    try {
        list.LoadFromFile(name, "", false);
        FAIL();
    } catch (const EUniListReadError& e) {
        // The file load puts its own line first and then the innermost text, the version text,
        // after CRLF. The result is caught as EUniListReadError.
        EXPECT_EQ(std::string(e.what()), "Die Daten der Datei >" + name +
                                             "< wurden nicht ordnungsgemäß geladen.\r\n"
                                             "Die zu öffnende UniList-Datei (Version: 17) hat ein nicht "
                                             "bekanntes Format (MaxVersion: 16).\r\n"
                                             "Die Datei wird nicht eingelesen.");
    }
    // As with streams, the failed file load empties the list and leaves it idle.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.BusyState(), 0);
}

namespace {
// Shows and compares every property of a tree, the way the program's trees and the report
// use what was read; answers the number of properties seen.
int ShowEverything(const TUniversalList& list) {
    int seen = 0;
    // Each property is shown and compared with itself. A huge display text or a crash here would
    // mean the loaded data was not consistent.
    auto show = [&](const TCustomPropertyObject* p) {
        EXPECT_FALSE(p->GetDisplayText().size() > 100000);
        p->Compare(p);
        ++seen;
    };
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TUniversalObject* o = list.Items(i);
        if (const TPropertyList* l = o->LongPropList())
            for (int32_t k = 0; k < l->Count(); ++k) show(l->Items(k));
        // An object can have two short property lists; either may be null.
        for (const TPropertyList_Short* l : {o->ShortPropList(), o->ExtraProps()})
            if (l)
                for (int32_t k = 0; k < l->Count(); ++k) show(l->Items(k));
        // Child lists are walked recursively, and their counts are added to this level's count.
        if (o->ChildList()) seen += ShowEverything(*o->ChildList());
    }
    return seen;
}
} // namespace

TEST(StoreFormat, MutatedStreamsNeverCrash) {
    TStoreScope scope;
    TUniversalList tree;
    BuildEveryKindTree(tree);
    const std::vector<std::vector<uint8_t>> seeds = {SavedBytes(tree, false, 16), SavedBytes(tree, false, 15),
                                                     SavedBytes(tree, true, 16)};
    // The fixed seed makes the 3000 rounds the same on every run.
    std::mt19937 random(20261213);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // Rounds cycle through the three seeds: plain version 16, plain version 15, and compressed
        // version 16.
        std::vector<uint8_t> bytes = seeds[size_t(round) % seeds.size()];
        const int mutations = 1 + int(random() % 4);
        // Between one and four mutations. A truncation can empty the vector, and the loop stops
        // then.
        for (int m = 0; m < mutations && !bytes.empty(); ++m) {
            const size_t at = random() % bytes.size();
            switch (random() % 5) {
            case 0:
                bytes[at] ^= uint8_t(1u << (random() % 8));
                break;
            case 1:
                bytes[at] = uint8_t(random());
                break;
            case 2:
                bytes.resize(at);
                break;
            case 3:
                bytes.insert(bytes.begin() + long(at), uint8_t(random()));
                break;
            default: { // a length or count field made huge or negative
                const int32_t v =
                    (random() % 2) ? INT32_MAX - int32_t(random() % 16) : -int32_t(random() % 3);
                if (at + 4 <= bytes.size()) std::memcpy(&bytes[at], &v, 4);
            }
            }
        }
        // Even rounds run in message mode and odd rounds throw, so both ways of failing are
        // exercised.
        scope.Messages(round % 2 == 0);
        scope.Reports.clear();
        TUniversalList list;
        TMemoryStream s(bytes);
        try {
            if (list.LoadFromStream(s, "", false))
                ++loaded;
            else
                ++refused;
        } catch (const EUniListError&) {
            ++refused;
        }
        // A refused load leaves the list empty, as the corrupt-input test checks, so only lists
        // that loaded go on.
        if (list.Count() == 0) continue;
        // Whatever was read shows, clones, saves and reads back again.
        ShowEverything(list);
        TUniversalList clone;
        clone.Assign(&list, false, true, 0, false);
        TMemoryStream out;
        // Whatever was accepted must save and load again with no error.
        ASSERT_TRUE(list.SaveToStream(out, false, "", 16));
        TUniversalList again;
        out.Rewind();
        ASSERT_TRUE(again.LoadFromStream(out, "", false));
    }
    // Each round is counted exactly once, as either loaded or refused.
    EXPECT_EQ(loaded + refused, 3000);
    // The mutations must have produced at least one refusal.
    EXPECT_GT(refused, 0);
}

// Every int32 position of a valid stream in turn made huge (negative values are among the
// random mutations above): whatever a count or length claims, the load either refuses the
// stream or reads what is there, and what it read saves again without a crash, a leak, an
// overflowing size estimate or a huge allocation.
TEST(StoreFormat, EveryFieldMadeHuge) {
    TStoreScope scope;
    scope.Messages(false);
    TUniversalList tree;
    BuildEveryKindTree(tree);
    const std::vector<uint8_t> seed = SavedBytes(tree, false, 16);
    int loaded = 0;
    // Large but below INT32_MAX, so sizes computed from it can still overflow.
    const int32_t huge = 0x7FFFFFF0;
    // The positions start at 12, past the header. Each position gets its own copy of the seed with
    // four bytes overwritten.
    for (size_t at = 12; at + 4 <= seed.size(); ++at) {
        std::vector<uint8_t> bytes = seed;
        std::memcpy(&bytes[at], &huge, 4);
        TUniversalList list;
        TMemoryStream s(bytes);
        try {
            if (!list.LoadFromStream(s, "", false)) continue;
        } catch (const EUniListError&) {
            // A thrown load must leave the list empty.
            EXPECT_EQ(list.Count(), 0);
            continue;
        }
        ++loaded;
        // The size estimate of a list that loaded must stay close to the seed's size, showing no
        // inflated count got through.
        EXPECT_LT(list.StreamSize(), int32_t(2 * seed.size() + 1000)) << "offset " << at;
        TMemoryStream out;
        ASSERT_TRUE(list.SaveToStream(out, false, "", 16)) << "offset " << at;
        // The saved stream can be at most slightly larger than the seed, so no huge count was kept
        // and written out.
        EXPECT_LT(out.Size(), int64_t(seed.size()) + 16) << "offset " << at;
    }
    // At least one overwritten position must still load, otherwise the checks above never ran.
    EXPECT_GT(loaded, 0);
}
