/*
 * Checks how IdentifyModel turns a model name and a model file path into a model number, a status
 * monitor program, an atom and four file names. Identify runs it on a zeroed record, IdentityOf
 * gathers the results into one comparable value, and the table tests hold that against an expected
 * row. Listed names bring fixed file names, while names beginning with "PXG" get theirs from their
 * digits and the path. The last tests cover the duplex unit bit and the model numbers that set it.
 */
#include "settings/model_identity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Identity {
  int number;
  std::u16string statusMonitor, atom, optionIni, copyIni, modelData, modelDefaults;
  bool operator==(const Identity&) const = default;
};

// GoogleTest finds this operator by argument lookup and prints both identities when a comparison
// fails; without it the failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Identity& id) {
  // Cuts each UTF-16 unit to one char, which is enough for the ASCII names expected here.
  const auto narrow = [](const std::u16string& s) { return std::string(s.begin(), s.end()); };
  return out << id.number << " " << narrow(id.statusMonitor) << " " << narrow(id.atom) << " "
             << narrow(id.optionIni) << " " << narrow(id.copyIni) << " " << narrow(id.modelData)
             << " " << narrow(id.modelDefaults);
}

PrivateSettings Identify(const char* name, const char16_t* path, WORD duplexFlags = 0) {
  PrivateSettings priv;
  // The zeroing has to come before the flags are stored, or it would wipe them.
  std::memset(&priv, 0, sizeof priv);
  priv.duplexFlags = duplexFlags;
  IdentifyModel(&priv, name, path);
  return priv;
}

Identity IdentityOf(const PrivateSettings& priv) {
  // The order must follow the members of Identity: the six names share one type, so a swapped pair
  // would still compile.
  return {ModelNumber(priv), priv.statusMonitorProgram, priv.setupToolAtom,    priv.optionIniName,
          priv.copyIniName,  priv.modelDataName,        priv.modelDefaultsName};
}

}  // namespace

TEST(IdentifyModel, NamedModels) {
  struct Case {
    const char* name;
    Identity expected;
  };
  // Case is ignored but the whole name must match, so the trailing blank sends "Corvane Bittern "
  // to the last row.
  const Case cases[] = {
      {"Corvane Bittern",
       {97, u"CMS2PX3A.EXE", u"CVXCATOM_BITTE", u"opt_BITT.ini", u"cop_BITT.ini", u"WBITTini.dat",
        u"WBITTdef.dat"}},
      {"corvane harrier",
       {98, u"CMS1PX3A.EXE", u"CVXCATOM_HARR", u"opt_HARR.ini", u"cop_HARR.ini", u"WHARRini.dat",
        u"WHARRdef.dat"}},
      {"CORVANE CURLEW",
       {100, u"CMS2PX3A.EXE", u"CVXCATOM_CURLE", u"optCURLj.ini", u"copCURLj.ini", u"WCURLJni.dat",
        u"WCURLJef.dat"}},
      {"Corvane Egret",
       {105, u"CMS2PX4A.EXE", u"CVXCATOM_EGRET", u"COEGRET.ini", u"CCEGRET.ini", u"CIBITTE.dat",
        u"CDBITTE.dat"}},
      {"Corvane Jacana",
       {108, u"CMS2PX4A.EXE", u"CVXCATOM_JACAN", u"COJACAN.ini", u"CCJACAN.ini", u"CIJACAN.dat",
        u"CDJACAN.dat"}},
      // everything else is the last row
      {"Corvane Bittern ",
       {107, u"CMS2PX4A.EXE", u"CVXCATOM_MERLI", u"COMERLI.ini", u"CCMERLI.ini", u"CIMERLI.dat",
        u"CDMERLI.dat"}},
      {"pxgX12B1",  // "PXG" is compared with case
       {107, u"CMS2PX4A.EXE", u"CVXCATOM_MERLI", u"COMERLI.ini", u"CCMERLI.ini", u"CIMERLI.dat",
        u"CDMERLI.dat"}},
      {nullptr,
       {107, u"CMS2PX4A.EXE", u"CVXCATOM_MERLI", u"COMERLI.ini", u"CCMERLI.ini", u"CIMERLI.dat",
        u"CDMERLI.dat"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdentityOf(Identify(c.name, u"C:\\drivers\\BITTERN.PPD")), c.expected)
        << (c.name ? c.name : "(none)");
  }
}

TEST(IdentifyModel, GenericModels) {
  struct Case {
    const char* name;
    const char16_t* path;
    Identity expected;
  };
  const Case cases[] = {
      {"PXGX12B1 Mono Laser",
       u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ABCDEF.PPD",
       {177, u"CMS12PX8A.EXE", u"CVXCATOM_PXGB1", u"AOCDEF.INI", u"ACCDEF.INI", u"AICDEF.DAT",
        u"ADCDEF.DAT"}},
      // lower-case hexadecimal digits; a host path; a name that is cut to 15
      {"PXGX07a0",
       u"/models/Q1234567890123456.X.PPD",
       {0xA0, u"CMS7PX8A.EXE", u"CVXCATOM_PXGA0", u"QO2345678901234", u"QC2345678901234",
        u"QI2345678901234", u"QD2345678901234"}},
      // digits as atol reads them: a blank first, a sign, a letter
      {"PXGx 5B0",
       u"G.PPD",
       {0xB0, u"CMS5PX8A.EXE", u"CVXCATOM_PXGB0", u"GOINI", u"GCINI", u"GIDAT", u"GDDAT"}},
      {"PXGx-3B0",
       u"GEN",
       {0xB0, u"CMS-3PX8A.EXE", u"CVXCATOM_PXGB0", u"GON.INI", u"GCN.INI", u"GIN.DAT", u"GDN.DAT"}},
      {"PXGxA100",
       u"GEN.PPD",
       {0x00, u"CMS0PX8A.EXE", u"CVXCATOM_PXG0", u"GON.INI", u"GCN.INI", u"GIN.DAT", u"GDN.DAT"}},
      // other characters count as c - 0x37: "G" is 16, so 16 × 16 + 1 wraps to 1
      {"PXGx12G1",
       u"ab.ppd",
       {0x01, u"CMS12PX8A.EXE", u"CVXCATOM_PXG1", u"aO.INI", u"aC.INI", u"aI.DAT", u"aD.DAT"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdentityOf(Identify(c.name, c.path)), c.expected) << c.name;
  }
}

// Names shorter than 8 characters take NUL for the missing digits; nothing
// past the terminator is read (the sanitizers watch this).
TEST(IdentifyModel, ShortGenericNames) {
  for (const char* name : {"PXG", "PXGX1", "PXGX12B"}) {
    const std::string copy(name);
    // The copy fills its allocation exactly, so a read past the terminator leaves the block.
    auto heap = std::make_unique<char[]>(copy.size() + 1);
    std::memcpy(heap.get(), copy.c_str(), copy.size() + 1);
    const PrivateSettings priv = Identify(heap.get(), u"X.PPD");
    EXPECT_EQ(priv.modelCode >> 8, 7) << name;
  }
  // "PXGX12B": 16 × 11 + (0 - 0x37) = 121
  EXPECT_EQ(ModelNumber(Identify("PXGX12B", u"X.PPD")), 121);
  EXPECT_EQ(std::u16string(Identify("PXGX1", u"X.PPD").statusMonitorProgram), u"CMS1PX8A.EXE");
}

TEST(IdentifyModel, SetsTheDuplexUnitBitAndTheHighByte) {
  // Bittern is 97 (0x61), which has the unit: 0x0200 is added and the low bits stay. Harrier, 98,
  // has that bit cleared from 0x0303, leaving 0x0103.
  PrivateSettings priv = Identify("Corvane Bittern", u"B.PPD", 0x0003);
  EXPECT_EQ(priv.duplexFlags, 0x0203);
  EXPECT_EQ(priv.modelCode, 0x0761);
  priv = Identify("Corvane Harrier", u"B.PPD", 0x0303);
  EXPECT_EQ(priv.duplexFlags, 0x0103);
  EXPECT_EQ(priv.modelCode, 0x0762);
  priv = Identify("PXGX12B1", u"B.PPD");
  EXPECT_EQ(priv.duplexFlags, 0x0200);
  EXPECT_EQ(priv.modelCode, 0x07B1);
}

TEST(HasDuplexUnit, ModelNumbers) {
  // The counter is an int because a BYTE could never reach 256 and end the loop. The range 176 to
  // 191 is 0xB0 to 0xBF, the generic names with B as the first hexadecimal digit.
  for (int n = 0; n < 256; ++n) {
    const bool expected = n == 97 || n == 99 || n == 100 || n == 101 || n == 105 || n == 107 ||
                          n == 108 || (n >= 176 && n <= 191);
    EXPECT_EQ(HasDuplexUnit(static_cast<BYTE>(n)), expected) << n;
  }
}
