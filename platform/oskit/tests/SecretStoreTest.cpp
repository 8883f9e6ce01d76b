// The user's secrets: the key file made on first use in the configuration home, values
// sealed under it and opened again, and everything else refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "oskit/SecretStore.h"
#include "support/EnvVar.h"
#include "support/TempDir.h"

namespace {

const char kProgram[] = "lumora";

// Gives the permission bits, or -1 if the path cannot be examined, which the tests also use to
// show that no file was made.
int modeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

class SecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }

  // Must stay the first member, because the two below take their paths from it while they are
  // being built. Together they point both configuration variables into the temporary folder, away
  // from the real user's key.
  testsupport::TempDir dir{"secrets"};
  testsupport::EnvVar home{"HOME", dir.file("home")};
  testsupport::EnvVar config{"XDG_CONFIG_HOME", dir.file("xdg")};
};

TEST_F(SecretStoreTest, TheFirstSealMakesAPrivateKeyAndTheValueOpensAgain) {
  const std::string keyPath = dir.file("xdg/lumora/secret.key");
  EXPECT_EQ(Os::secretKeyPath(kProgram), keyPath);
  std::string sealed, error;
  ASSERT_TRUE(Os::sealSecret(kProgram, " p w ", sealed, &error)) << error;
  // Only the owner may read the key or enter its folder.
  EXPECT_EQ(modeOf(keyPath), 0600);
  EXPECT_EQ(modeOf(dir.file("xdg/lumora")), 0700);
  EXPECT_EQ(testsupport::readFile(keyPath).size(), 32u);
  // Nonce (24 bytes), tag (16) and the five bytes, as lowercase hexadecimal digits.
  EXPECT_EQ(sealed.size(), 2u * (24 + 16 + 5));
  EXPECT_EQ(sealed.find_first_not_of("0123456789abcdef"), std::string::npos);
  std::string plain;
  EXPECT_TRUE(Os::openSecret(kProgram, sealed, plain));
  EXPECT_EQ(plain, " p w ");
  // The same key serves the next value; a fresh nonce makes each sealed form new.
  std::string again;
  ASSERT_TRUE(Os::sealSecret(kProgram, " p w ", again));
  EXPECT_NE(again, sealed);
  EXPECT_TRUE(Os::openSecret(kProgram, again, plain));
  EXPECT_EQ(plain, " p w ");
  // Bytes of every value, an empty one included.
  for (const std::string& secret : {std::string(), std::string("\xd3\xc3\xbb\xa7\0x", 6), std::string(300, 'z')}) {
    // The output strings are reused on every pass, so their old contents must be replaced, not
    // added to.
    ASSERT_TRUE(Os::sealSecret(kProgram, secret, sealed));
    EXPECT_TRUE(Os::openSecret(kProgram, sealed, plain));
    EXPECT_EQ(plain, secret);
  }
}

TEST_F(SecretStoreTest, WithoutAnAbsoluteConfigurationHomeTheKeyGoesUnderTheHomesConfigFolder) {
  // The cast gives the list a single element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    config.set(xdg);
    EXPECT_EQ(Os::secretKeyPath(kProgram), dir.file("home/.config/lumora/secret.key"));
  }
  std::string sealed, plain;
  // The variable still holds the relative path from the last pass, so this seal uses the key under
  // the home folder.
  ASSERT_TRUE(Os::sealSecret(kProgram, "x", sealed));
  EXPECT_EQ(modeOf(dir.file("home/.config/lumora/secret.key")), 0600);
  EXPECT_TRUE(Os::openSecret(kProgram, sealed, plain));
}

TEST_F(SecretStoreTest, AValueSealedUnderAnotherKeyDoesNotOpenAndMakesNoKey) {
  std::string sealed, plain;
  ASSERT_TRUE(Os::sealSecret(kProgram, "secret", sealed));
  // Another configuration home means another key path, where no key exists yet. Opening must fail
  // there without creating one, since a fresh key could never open the old value.
  config.set(dir.file("other").c_str());
  EXPECT_FALSE(Os::openSecret(kProgram, sealed, plain));
  EXPECT_EQ(plain, "");
  EXPECT_EQ(modeOf(dir.file("other/lumora/secret.key")), -1);
  // A key made there is another key.
  std::string there;
  ASSERT_TRUE(Os::sealSecret(kProgram, "secret", there));
  EXPECT_FALSE(Os::openSecret(kProgram, sealed, plain));
  EXPECT_TRUE(Os::openSecret(kProgram, there, plain));
  EXPECT_NE(testsupport::readFile(dir.file("other/lumora/secret.key")),
            testsupport::readFile(dir.file("xdg/lumora/secret.key")));
}

TEST_F(SecretStoreTest, DamagedValuesAreRefused) {
  std::string sealed, plain;
  ASSERT_TRUE(Os::sealSecret(kProgram, "abc", sealed));
  std::string flipped = sealed;
  // Digit 60 lies in byte 30, inside the tag that follows the 24-byte nonce. The replacement is
  // still a valid digit, so only the authentication can reject it.
  flipped[60] = flipped[60] == '0' ? '1' : '0';
  std::string badDigit = sealed;
  badDigit[10] = 'g';
  // Covers odd lengths, a missing or added byte, a wrong digit and a leading blank at the right
  // length. The row of 78 digits is one byte short of a nonce and tag, the least a sealed value
  // can hold.
  const std::vector<std::string> values = {
      "",
      "0",
      sealed.substr(1),
      sealed.substr(0, sealed.size() - 2),
      std::string(2 * (24 + 16) - 2, 'a'),
      flipped,
      badDigit,
      sealed + "00",
      " " + sealed.substr(1),
      "a4f2b91c0d",
  };
  for (const std::string& value : values) {
    // The old text shows that a refused value clears the output rather than leaving it alone.
    plain = "left over";
    EXPECT_FALSE(Os::openSecret(kProgram, value, plain)) << value;
    EXPECT_EQ(plain, "") << value;
  }
  // The undamaged value still opens, so the refusals came from the damage and not from the key.
  EXPECT_TRUE(Os::openSecret(kProgram, sealed, plain));
  EXPECT_EQ(plain, "abc");
}

TEST_F(SecretStoreTest, AKeyFileThatIsNoKeyIsKeptAndNothingIsSealed) {
  // A file of the wrong size is left for the user to deal with; putting a new key over it would
  // destroy whatever it held.
  const std::string keyPath = dir.write("xdg/lumora/secret.key", "short");
  std::string sealed, error;
  EXPECT_FALSE(Os::sealSecret(kProgram, "x", sealed, &error));
  EXPECT_EQ(sealed, "");
  EXPECT_NE(error.find("not a key"), std::string::npos) << error;
  EXPECT_EQ(testsupport::readFile(keyPath), "short");
}

TEST_F(SecretStoreTest, OnlyAPlainProgramNameNamesAKeyFolder) {
  for (const char* name : {"", ".", "..", "../elsewhere", "a/b", "/abs"}) {
    EXPECT_EQ(Os::secretKeyPath(name), "") << name;
    std::string sealed, error;
    EXPECT_FALSE(Os::sealSecret(name, "x", sealed, &error)) << name;
  }
  // This is where "../elsewhere" would have led from the configuration home.
  EXPECT_EQ(modeOf(dir.file("elsewhere")), -1);
}

}  // namespace
