// Checks the copied fonts (they open in SDL2_ttf as the right faces and cover the app's Chinese
// texts) and the particle file (a well-formed plist with the emitter keys, a burst under 1 s).
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(Fonts, OpenAsTheirFacesAndCoverTheAppsTexts) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  const struct {
    const char* file;
    const char* family;
  } fonts[] = {{"ch_kaisu.ttf", "AR PL UKai CN"}, {"arial.ttf", "WenQuanYi Micro Hei"}};
  for (const auto& f : fonts) {
    const std::string path = std::string(GZ_RESOURCES) + "/zh-Hans.lproj/" + f.file;
    TTF_Font* font = TTF_OpenFont(path.c_str(), 24);
    ASSERT_NE(font, nullptr) << path << ": " << TTF_GetError();
    EXPECT_STREQ(TTF_FontFaceFamilyName(font), f.family);
    // Latin, digits and the characters of titles and labels the scenes draw with these fonts.
    for (Uint32 ch : {Uint32('A'), Uint32('0'), Uint32(':'), 0x6E14u /*渔*/, 0x821Fu /*舟*/, 0x300Au /*《*/,
                      0x2014u /*—*/, 0x7B5Du /*筝*/, 0x9AD8u /*高*/})
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, ch)) << f.file << " lacks U+" << std::hex << ch;
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

std::map<std::string, const tinyxml2::XMLElement*> plistValues(const tinyxml2::XMLDocument& doc) {
  std::map<std::string, const tinyxml2::XMLElement*> out;
  const tinyxml2::XMLElement* dict = doc.FirstChildElement("plist")->FirstChildElement("dict");
  for (const tinyxml2::XMLElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key"))
    out[k->GetText()] = k->NextSiblingElement();
  return out;
}

TEST(Particles, BurstIsAShortGoldPlistWithTheEmitterKeys) {
  tinyxml2::XMLDocument doc;
  const std::string path = std::string(GZ_RESOURCES) + "/Pic_Res/iPad/explode_ipad.plist";
  ASSERT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS) << path;
  ASSERT_NE(doc.FirstChildElement("plist"), nullptr);
  auto values = plistValues(doc);
  for (const char* key : {"maxParticles",
                          "duration",
                          "particleLifespan",
                          "particleLifespanVariance",
                          "angle",
                          "angleVariance",
                          "speed",
                          "speedVariance",
                          "gravityx",
                          "gravityy",
                          "startParticleSize",
                          "finishParticleSize",
                          "startColorRed",
                          "startColorGreen",
                          "startColorBlue",
                          "startColorAlpha",
                          "finishColorRed",
                          "finishColorGreen",
                          "finishColorBlue",
                          "finishColorAlpha",
                          "emitterType",
                          "textureFileName",
                          "blendFuncSource",
                          "blendFuncDestination",
                          "sourcePositionVariancex",
                          "sourcePositionVariancey",
                          "radialAcceleration",
                          "tangentialAcceleration"})
    ASSERT_TRUE(values.count(key)) << key;
  auto num = [&](const char* key) { return std::atof(values[key]->GetText()); };
  EXPECT_EQ(num("emitterType"), 0);
  EXPECT_GT(num("duration"), 0) << "a negative duration emits forever";
  EXPECT_LT(num("duration") + num("particleLifespan") + num("particleLifespanVariance"), 1.0);
  EXPECT_GT(num("maxParticles"), 0);
  // Gold: more red than green than blue, fading out.
  EXPECT_GT(num("startColorRed"), num("startColorGreen"));
  EXPECT_GT(num("startColorGreen"), num("startColorBlue"));
  EXPECT_EQ(num("finishColorAlpha"), 0);
  const std::string texture = values["textureFileName"]->GetText();
  EXPECT_TRUE(fs::exists(std::string(GZ_RESOURCES) + "/Pic_Res/iPhone/zither/" + texture)) << texture;
}

TEST(Particles, MalformedDescriptionStopsWithFileAndLine) {
  const engine::testing::TempDir temp("gz-particles-tool");
  const fs::path dir = temp.path();
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"duration = 0.1\nspeed fast\n", "bad.txt:2: expected 'key = value'"},
      {"duration = soon\n", "bad.txt:1: 'soon' is neither a number"},
      {"duration = 0.1\nduration = 0.2\n", "bad.txt:2: key 'duration' given twice"},
      {"duration = 0.1\n", "missing key 'maxParticles'"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "bad.txt") << c.text;
    const std::string cmd = std::string("\"") + GZ_PARTICLES_EXE + "\" \"" + (dir / "bad.txt").string() + "\" \"" +
                            (dir / "out.plist").string() + "\" 2> \"" + (dir / "err").string() + "\"";
    EXPECT_NE(std::system(cmd.c_str()), 0) << c.text;
    std::ifstream err(dir / "err");
    std::string message((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir / "out.plist")) << c.text;
  }
}

}  // namespace
