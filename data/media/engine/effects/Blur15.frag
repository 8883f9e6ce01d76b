#version 120
uniform sampler2D src;
uniform vec4 sampleOffsets[15];
uniform vec4 sampleWeights[15];
void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 15; ++i)
    sum += texture2D(src, gl_TexCoord[0].xy + sampleOffsets[i].xy) * sampleWeights[i];
  gl_FragColor = vec4(sum.rgb, 1.0);
}
