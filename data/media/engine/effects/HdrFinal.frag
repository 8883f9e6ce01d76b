#version 120
uniform sampler2D scene;
uniform sampler2D bloom;
void main() {
  vec3 c = texture2D(scene, gl_TexCoord[0].xy).rgb;
  vec3 b = texture2D(bloom, gl_TexCoord[0].xy).rgb;
  vec3 hdr = c + b;
  gl_FragColor = vec4(hdr / (hdr + vec3(0.25)) * 1.25, 1.0);
}
