// Anchors the zither library so that it links while its classes are added one by one.
namespace zither {
int libraryVersion() { return 1; }
}  // namespace zither
