#pragma once
// A 1 x 2 quad standing on the origin for the engine's tests: vertices 0 and 1 at the
// bottom, 2 and 3 at the top, one sub-mesh on "BaseWhite". Bone assignments are the
// caller's, between makeQuadMesh and exportQuadMesh.
#include <cstdint>
#include <string>

#include <Ogre.h>
#include <OgreMeshSerializer.h>

namespace testsupport {

inline Ogre::MeshPtr makeQuadMesh(const std::string& name, const std::string& group) {
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, group);
  mesh->load();
  mesh->sharedVertexData = new Ogre::VertexData();
  Ogre::VertexData* vd = mesh->sharedVertexData;
  vd->vertexCount = 4;
  vd->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  const float pos[] = {-0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 2, 0, -0.5f, 2, 0};
  Ogre::HardwareVertexBufferSharedPtr vb = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
      3 * sizeof(float), 4, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  vb->writeData(0, sizeof(pos), pos, true);
  vd->vertexBufferBinding->setBinding(0, vb);

  Ogre::SubMesh* sub = mesh->createSubMesh();
  sub->useSharedVertices = true;
  const uint16_t idx[] = {0, 1, 2, 0, 2, 3};
  sub->indexData->indexCount = 6;
  sub->indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      Ogre::HardwareIndexBuffer::IT_16BIT, 6, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  sub->indexData->indexBuffer->writeData(0, sizeof(idx), idx, true);
  sub->setMaterialName("BaseWhite");
  return mesh;
}

// Sets the quad's bounds and writes it to a file.
inline void exportQuadMesh(const Ogre::MeshPtr& mesh, const std::string& path) {
  mesh->_setBounds(Ogre::AxisAlignedBox(-0.5f, 0, -0.1f, 0.5f, 2, 0.1f));
  mesh->_setBoundingSphereRadius(2.1f);
  Ogre::MeshSerializer().exportMesh(mesh.get(), path);
}

}  // namespace testsupport
