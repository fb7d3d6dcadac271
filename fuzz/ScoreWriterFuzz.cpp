// Fuzzes the MusicXML score writer with random note lists (tempo, meter, rests, notes, chords and
// long tied notes from the input): every score it saves must be valid against the MusicXML 3.0 DTD.
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "engine/Log.h"
#include "engine/testing/TempDir.h"
#include "recording/MusicScoreManager.h"

namespace {
xmlDtdPtr gDtd = nullptr;
std::string gPath;

void quietXml(void*, const char*, ...) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogSink([](const std::string&, const std::string&) {}, false);
  xmlSetGenericErrorFunc(nullptr, quietXml);
  gDtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(GZ_MUSICXML_DTD));
  if (gDtd == nullptr) {
    std::fprintf(stderr, "cannot read the DTD %s\n", GZ_MUSICXML_DTD);
    std::abort();
  }
  static const engine::testing::TempDir dir("gz-fuzz-score");  // removed when the run ends
  gPath = dir.file("score.musicxml");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  ::srandom(static_cast<unsigned>(input.range(0, 1)));  // the writer's choice of sharps or flats
  MusicScoreManager* score = MusicScoreManager::getInstance();
  score->createScore(input.range(20, 300), static_cast<TimeSig>(input.range(0, 3)));
  for (int step = 0; step < 200 && !input.empty(); ++step) {
    const int kind = input.range(0, 9);
    const int duration = input.range(1, 200);
    if (kind < 2) {
      score->addRest(duration);
    } else if (kind < 7) {
      score->addNote(input.range(12, 127), duration);
    } else if (kind < 9) {
      std::vector<int> pitches(static_cast<size_t>(input.range(1, 6)));
      for (int& pitch : pitches) pitch = input.range(12, 127);
      score->addMultiNote(pitches.data(), static_cast<int>(pitches.size()), duration);
    } else {
      score->addNote(input.range(12, 127), duration * 16);  // long notes tied across measures
    }
  }
  if (score->saveScore(gPath) != 0) std::abort();
  xmlDocPtr doc = xmlReadFile(gPath.c_str(), nullptr, XML_PARSE_NONET);
  if (doc == nullptr) std::abort();  // not even well-formed
  xmlValidCtxtPtr context = xmlNewValidCtxt();
  context->error = quietXml;
  context->warning = quietXml;
  const int valid = xmlValidateDtd(context, doc, gDtd);
  xmlFreeValidCtxt(context);
  xmlFreeDoc(doc);
  if (valid != 1) {
    std::fprintf(stderr, "the saved score %s is not valid MusicXML 3.0\n", gPath.c_str());
    std::abort();
  }
  std::remove(gPath.c_str());
  return 0;
}
