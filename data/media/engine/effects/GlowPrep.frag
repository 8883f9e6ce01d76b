#version 120
uniform sampler2D src;
uniform vec4 offset;
void main() {
  gl_FragColor = vec4(texture2D(src, gl_TexCoord[0].xy).rgb * (1.0 + offset.x), 1.0);
}
